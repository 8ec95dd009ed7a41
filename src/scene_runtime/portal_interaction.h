// Portals: an interaction that leads to another scene. Each portal fetches its target's scene
// document when it is set up (kept in "portalInfo.dat" for offline use); activating it asks the
// student to confirm through the scene's PortalManager, whose events the viewer screen's panels
// listen to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/app_shell/leave_gate.h"
#include "src/scene_loading/scene_model.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"

namespace orvana {

class PortalInteraction : public InteractionObject {
public:
    static constexpr std::string_view kPortalInfoFile = "portalInfo.dat";
    static constexpr std::string_view kNotDownloadedMessage =
        "Target scene is not downloaded : [name]";

    // Stores the target's uid, reads the saved map and starts fetching the target's data.
    void SetSceneUid(std::string sceneUid);
    const std::string& SceneUid() const { return next_scene_uid_; }
    // The target's scene once its data is known.
    const std::optional<SceneModel>& NextSceneModel() const { return next_scene_model_; }
    bool IsFetching() const { return IsTaskRunning(fetch_); }

    void OnGazed(Player* gazedBy) override;

    // Scene uid -> scene document text, shared by every portal of every scene.
    std::map<std::string, std::string> portalData;

private:
    engine::Task FetchSceneData();
    // Reads the target from its document text; false when it is not a scene.
    bool UseSceneText(const std::string& text);

    std::string next_scene_uid_;
    std::optional<SceneModel> next_scene_model_;
    engine::TaskId fetch_ = 0;
};

class PortalFacade : public SceneInstance<PortalFacade>, public IInteractionGroup {
public:
    void RegisterPortalInteraction(PortalInteraction* portal) { portals_.emplace_back(portal); }
    const std::vector<engine::Handle<PortalInteraction>>& Portals() const { return portals_; }
    InteractionGroupKind GroupKind() const override { return InteractionGroupKind::Portals; }
    // Show or hide the scene objects of every registered portal.
    void Activate() override;
    void Deactivate() override;

private:
    std::vector<engine::Handle<PortalInteraction>> portals_;
};

// The scene's portal texts and the events its panels open and close on.
class PortalManager : public SceneInstance<PortalManager> {
public:
    static constexpr std::string_view kConfirmationMessage = "Go to [name] ?";
    // The one viewer screen a portal opens, whichever variant is running.
    static constexpr std::string_view kTargetScreen = "SceneLoader";

    engine::Event<> _onReadyToLoad;
    engine::Event<> _onGazeReported;
    engine::Event<> _onLoadSceneFailed;
    engine::Event<> _onSceneDataNotDownloaded;
    engine::Handle<engine::Text> _confirmationText;
    engine::Handle<engine::Text> errorText;
    // The portal whose scene is offered now (reported when the offer is confirmed).
    engine::Handle<engine::GameObject> offeringPortal;
    // Set by the viewer screen: the way to the target waits for the visit's post.
    LeaveGate beforeLeaving;

    void ReportGaze() { _onGazeReported.Invoke(); }
    // Offers `scene` for confirmation.
    void OnReadyToLoad(const SceneModel& scene);
    void GiveSceneInfo(const SceneModel& scene);
    void SceneDataNotDownloaded() { _onSceneDataNotDownloaded.Invoke(); }
    void OnSceneLoadFailed() { _onLoadSceneFailed.Invoke(); }
    void SetErrorText(std::string text);
    // The confirmation's button: stores the offered scene and opens the viewer on it, once the
    // gate lets the student leave.
    void GoToScene();

    const std::optional<SceneModel>& OfferedScene() const { return scene_model_; }

private:
    void EnterOfferedScene(const SceneModel& scene);

    std::optional<SceneModel> scene_model_;
};

}  // namespace orvana
