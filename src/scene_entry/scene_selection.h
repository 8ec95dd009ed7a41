// Scene entry: the viewing mode decides which viewer variant the viewer screen runs
// ("CurrentSceneLoader") and whether the headset kit is loaded ("CurrentLoadedVRDevice"); the
// headset and 360 modes wait until the phone is turned out of upright portrait.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "src/scene_loading/scene_model.h"

namespace orvana {

// The phone is ready for a head-mounted start unless it is held upright in portrait.
bool IsReadyForHeadMountedStart(const engine::Vector3& acceleration);

// What a tap on a scene writes for the viewer: the scene, its author, its uid, zero start
// vectors, and the question and answer functions of a classroom scene (viewer...) or of the
// user's own and demo scenes (creator...).
void WriteSceneEntryPreferences(const SceneFacadeModel& scene, const std::string& authorId,
                                bool classroomScene);

// The mode ("VR", "360" or touch) that a stored "CurrentSceneLoader" names.
std::string ModeOfSceneLoader(std::string_view sceneLoader);

class SceneSelection : public engine::Component {
public:
    static constexpr std::string_view kViewerScreen = "SceneLoader";
    engine::Handle<engine::GameObject> instructionPanel;
    engine::Handle<engine::GameObject> instructionPanel360;
    std::string mode = "VR";

    void ChangeMode(std::string newMode) { mode = std::move(newMode); }
    void EnterScene();
    bool IsEntering() const { return IsTaskRunning(entry_); }

private:
    engine::Task Enter();
    engine::TaskId entry_ = 0;
};

}  // namespace orvana
