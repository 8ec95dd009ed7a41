// The one place where a load step joins the chain. To add a step: give it a place in LoadPlace
// (load order), make its class take the shared AssetLoadData, and set it here.
#include "src/screens/viewer_load_chain.h"

#include <memory>

#include "src/quiz/quiz_loader.h"
#include "src/scene_loading/bgm_loading_process.h"
#include "src/scene_loading/custom_image_loading_process.h"
#include "src/scene_loading/load_chain.h"
#include "src/scene_loading/orvana_object_translate_manager.h"
#include "src/scene_loading/recorded_audio_loading_process.h"
#include "src/scene_loading/scene_data_load_process.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_loading/uploaded_video_loading_process.h"
#include "src/scene_placement/instantiate_interactions_process.h"
#include "src/scene_placement/instantiate_objects_process.h"
#include "src/scene_placement/sky_loader.h"
#include "src/screens/viewer_screens.h"

namespace orvana {

// Builds the steps of a scene load around the driver's one shared AssetLoadData and files each
// under its LoadPlace in a LoadChain, which the driver then takes over. The driver's fields are
// read here and now, not when a load starts, so ComposeScenePlacement, which sets the sky loader
// and the music object, has to run before this. A field changed on the driver afterwards does not
// change the arguments already given to the steps.
void ComposeLoadChain(LoadAssetsFromPersistenceFile& loader, const ViewerScreen& screen) {
    const std::shared_ptr<AssetLoadData>& data = loader.CurrentlyLoadedData();
    auto objects = std::make_shared<InstantiateObjectsProcess>(data);
    // Fixed once from the screen's rotation method: true for HeadsetTracking, false for any other
    // value. It is set through the concrete type, which is why this step has its own variable.
    objects->headsetMode = screen.rotation == RotationMethod::HeadsetTracking;
    // The driver's handle is not typed as a SkyLoader, hence the checked cast. An empty handle or
    // another type gives null, so the sky step then receives an empty handle.
    engine::Handle<SkyLoader> sky(dynamic_cast<SkyLoader*>(loader._skyLoader.Get()));

    LoadChain chain;
    chain
        .Set(LoadPlace::SceneData,
             std::make_shared<SceneDataLoadProcess>(data, loader.playerCapsule, loader.lightingObj,
                                                    loader.playerStartHooks))
        .Set(LoadPlace::Sky, std::make_shared<SkyLoadingProcess>(data, sky))
        .Set(LoadPlace::ProgressTotal, std::make_shared<RadialProgressBarSetupProcess>(data))
        .Set(LoadPlace::ObjectNames, std::make_shared<OrvanaObjectGetTranslatedNameProcess>(data))
        .Set(LoadPlace::Objects, objects)
        .Set(LoadPlace::Music, std::make_shared<BGMLoadingProcess>(data, loader.BGMMusicObj))
        .Set(LoadPlace::RecordedAudio, std::make_shared<RecordedAudioLoadingProcess>(data))
        .Set(LoadPlace::Images, std::make_shared<CustomImageLoadingProcess>(data))
        .Set(LoadPlace::UploadedVideos, std::make_shared<UploadedVideoLoadingProcess>(data))
        .Set(LoadPlace::Interactions, std::make_shared<InstantiateInteractionsProcess>(data))
        .Set(LoadPlace::Questions,
             std::make_shared<QuizLoadingProcess>(data, loader._quizLoader, loader._groundMenu));
    loader.SetLoadChain(std::move(chain));
}

}  // namespace orvana
