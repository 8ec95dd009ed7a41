// The first and third steps of the load chain.
#include "src/scene_loading/scene_data_load_process.h"

#include <utility>

#include "src/localization/text_localization_manager.h"

namespace orvana {

// The first step poses the viewer's body and the light from the loaded scene; the other writes the
// progress display's total from the scene's asset lists. Both read the scene from the shared load
// data, so LoadedSceneInfo must be filled before they run. Without it the first step ends without
// running Next, while the other only skips the total.
SceneDataLoadProcess::SceneDataLoadProcess(std::shared_ptr<AssetLoadData> data,
                                           engine::Handle<engine::GameObject> playerCapsule,
                                           engine::Handle<engine::GameObject> lightingObj,
                                           PlayerStartHooks hooks)
    : data_(std::move(data)),
      player_capsule_(std::move(playerCapsule)),
      lighting_obj_(std::move(lightingObj)),
      hooks_(std::move(hooks)) {}

engine::Task SceneDataLoadProcess::Execute() {
    if (RadialProgressBar* progress = data_->ProgressBar.Get())
        progress->SetInfoText(TextLocalizationManager::GetTranslatedText("Setting up scene"));

    if (!data_->LoadedSceneInfo)
        co_return;
    const SceneModel& scene = *data_->LoadedSceneInfo;
    if (engine::GameObject* body = player_capsule_.Get()) {
        engine::Transform& transform = body->GetTransform();
        // Only the height is raised: a document position of (2, 0.5, 3) puts the body at (2, 2.1,
        // 3).
        transform.SetPosition(scene.player.position + engine::Vector3(0, kEyeHeight, 0));
        transform.SetRotation(engine::math::Euler(scene.player.rotation));
        // The hooks come after the pose is set, because they start from the body's new orientation
        // and position.
        if (hooks_.initializePlayer)
            hooks_.initializePlayer();
        // The pose is read back from the transform, so the quiz receives a position that includes
        // the eye height.
        if (hooks_.setQuizStartingCondition)
            hooks_.setQuizStartingCondition(transform.Position(), transform.Rotation());
    }
    // The light is turned even when there is no body; its position stays as it was.
    if (engine::GameObject* light = lighting_obj_.Get())
        light->GetTransform().SetRotation(engine::math::Euler(scene.lighting.rotation));
    co_await RunNext();
}

RadialProgressBarSetupProcess::RadialProgressBarSetupProcess(std::shared_ptr<AssetLoadData> data)
    : data_(std::move(data)) {}

std::int32_t RadialProgressBarSetupProcess::TotalUnits(const SceneModel& scene) {
    const AssetModel& assets = scene.assets;
    // For example, 2 bgms, 3 objects, 1 interaction, 4 recordings, 1 image set and no videos give
    // 2 + 6 + 1 + 4 + 1 + 0 = 14.
    const std::size_t total = assets.bgms.size() + 2 * assets.objects.size() +
                              assets.interactions.size() + assets.recordedAudios.size() +
                              assets.customImages.size() + assets.uploadedVideos.size();
    return static_cast<std::int32_t>(total);
}

engine::Task RadialProgressBarSetupProcess::Execute() {
    RadialProgressBar* progress = data_->ProgressBar.Get();
    if (progress && data_->LoadedSceneInfo)
        progress->totalObjectsNumber = TotalUnits(*data_->LoadedSceneInfo);
    co_await RunNext();
}

}  // namespace orvana
