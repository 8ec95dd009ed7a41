// A viewer screen's objects for the populated scene, and their wiring into the load driver: the
// archive loader and its speed display, the sky, music and containers the load chain fills.
#include "src/screens/viewer_placement.h"

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/account/network_connection_info.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/viewer_settings.h"
#include "src/scene_loading/asset_bundle_loader.h"
#include "src/scene_loading/orvana_object_translate_manager.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_placement/sky_loader.h"
#include "src/scene_placement/vertex_calculator.h"
#include "src/scene_runtime/custom_image_interaction.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/scene_runtime/portal_interaction.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "src/screens/interaction_templates.h"
#include "src/screens/viewer_screens.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"

namespace orvana {
namespace {

// Ducking restores the music to full volume, so it starts there too.
constexpr float kMusicVolume = 1.0f;

// Where the single-instance lookup finds the configured archive loader.
constexpr const char* kArchiveLoaderTemplate = "Singleton/AssetBundleLoader";

// Creates the objects a populated scene needs, such as facades, sky loader, music source and
// containers, and stores the ones the load needs on the driver. Single makes a new object on every
// call and does not look for an existing one. The archive loader is different: a registered
// template describes it and AssetBundleLoader::Instance() produces it, so the template has to be
// registered before the scene placement is composed. The driver's fields set at the end are read
// by ComposeLoadChain, which therefore comes later.
template <typename T>
T* Single(engine::World& world, std::string_view name) {
    return world.CreateGameObject(std::string(name))->AddComponent<T>();
}

}  // namespace

void RegisterArchiveLoaderTemplate(engine::World& world) {
    world.RegisterTemplate(kArchiveLoaderTemplate, [](engine::World& w) {
        engine::GameObject* object = w.CreateGameObject("AssetBundleLoader");
        auto* archives = object->AddComponent<AssetBundleLoader>();
        // The address, build folder and timeout are read when the template is instantiated, not
        // when it is registered, so settings changed in between still count.
        archives->AssetBundleUrl = ConstantStrings::Current().AssetBundleURL;
        archives->archiveBuildFolder = ViewerSettings::Current().archiveBuildFolder;
        archives->_timeoutDuration =
            static_cast<float>(ViewerSettings::Current().archiveStallSeconds);
        // One speed meter per loader; its display is found by name when a speed is first shown.
        auto meter = std::make_shared<NetworkConnectionInfo>();
        // The callback shares ownership of the meter, which keeps it alive and carries its state
        // from one measurement to the next. The world is captured by reference and must outlive
        // the loader.
        archives->measureDownloadSpeed = [meter, &w](const auto& request) {
            return meter->GetDownloadSpeed(request, w.GetClock().DeltaTime());
        };
        // The found display is cached behind a shared pointer because a lambda's own captures are
        // const: the handle can be replaced through the pointer, and copies of the callback share
        // one cache.
        auto display = std::make_shared<engine::Handle<NetworkConnectionInfoUI>>();
        archives->showDownloadSpeed = [display, &w](double speed) {
            // The search by name runs only while the cached handle is empty. The loader may be
            // created before any display, and a display composed later is picked up at the next
            // speed. If none is found, that speed is simply not shown.
            if (!display->Get())
                if (engine::GameObject* found = w.Find(NetworkConnectionInfoUI::kObjectName))
                    *display = found->GetComponent<NetworkConnectionInfoUI>();
            if (NetworkConnectionInfoUI* ui = display->Get())
                ui->UpdateDownloadSpeedText(speed);
        };
        return object;
    });
}

void ComposeScenePlacement(engine::World& world, LoadAssetsFromPersistenceFile& loader) {
    Single<OrvanaStateManager>(world, "Orvana State Manager");
    Single<OrvanaObjectTranslateManager>(world, "Orvana Object Translate Manager");
    Single<StandPointFacade>(world, "Stand Point Facade");
    Single<PortalFacade>(world, "Portal Facade");
    Single<Video360Facade>(world, "Video360 Facade");
    Single<VideoFacade>(world, VideoFacade::kObjectName);
    Single<CustomImageFacade>(world, CustomImageFacade::kObjectName);

    // The run's archive loader: made from its template with the first viewer screen.
    AssetBundleLoader::Instance();

    engine::GameObject* sphere =
        world.CreateGameObject(std::string(ViewerObjectNames::GallerySphere));
    // The sphere starts inactive and is handed to the driver, whose blank sky callback passes a
    // sphere on to the state it enters.
    sphere->SetActive(false);
    auto* sky = Single<SkyLoader>(world, ViewerObjectNames::SkyLoader);

    engine::GameObject* music = world.CreateGameObject(std::string(ViewerObjectNames::Music));
    auto* source = music->AddComponent<engine::AudioSource>();
    // No clip is set here. The music step of the load chain receives this object through
    // BGMMusicObj.
    source->loop = true;
    source->volume = kMusicVolume;

    engine::GameObject* objects =
        world.CreateGameObject(std::string(ViewerObjectNames::ObjectContainer));
    // The counter sits on the container itself, and the same goes for the interactions below. The
    // pointers are kept so that the vertex calculator can be given both.
    auto* objectCounter = objects->AddComponent<OrvanaObjectVertexCounter>();
    engine::GameObject* interactions =
        world.CreateGameObject(std::string(ViewerObjectNames::InteractionContainer));
    interactions->AddComponent<InteractionObjectContainer>();
    auto* interactionCounter = interactions->AddComponent<InteractionObjectVertexCounter>();
    auto* vertices = Single<VertexCalculator>(world, "Vertex Calculator");
    // Both counters must exist by now, which is why the calculator is made after the two
    // containers.
    vertices->objectCounter = objectCounter;
    vertices->interactionCounter = interactionCounter;

    // Each placed interaction shows its name where its template has room for it.
    PlacementReport::Placed().AddListener([](const PlacementRecord& placed) {
        // Both the copy and the kind are dereferenced below, so a record lacking either is passed
        // over, for example a placed object that has no interaction kind.
        if (placed.copy && placed.interactionKind)
            ShowInteractionName(*placed.copy, *placed.interactionKind, placed.name);
    });

    loader._skyLoader = sky;
    loader.BGMMusicObj = music;
    loader._gallerySphere = sphere;
    loader._objectContainer = objects;
    loader._interactionContainer = interactions;
    // The state manager is looked up on each call rather than captured. Without one, the call
    // leaves the state unchanged. Each call makes a fresh state for the sphere it is given.
    loader.enterBlankSkyState = [](engine::GameObject* gallerySphere) {
        if (OrvanaStateManager* states = OrvanaStateManager::Instance())
            states->setState(std::make_shared<OrvanaBlankSkyState>(gallerySphere));
    };
    // True only while a loader exists and has not finished initializing. With no loader the answer
    // is false, so its absence does not read as an initialization still in progress.
    loader.isArchiveLoaderInitializing = [] {
        AssetBundleLoader* archiveLoader = AssetBundleLoader::Instance();
        return archiveLoader && !archiveLoader->IsInitialized();
    };
}

}  // namespace orvana
