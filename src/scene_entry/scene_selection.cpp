// Viewing-mode selection, the wait for the phone to be turned, and the headset kit and screen
// orientation the chosen mode enters with.
#include "src/scene_entry/scene_selection.h"

#include "engine/core/world.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"

namespace orvana {

// Turns a chosen scene and viewing mode into stored preferences, then opens the viewer screen.
// Entering runs as one task: it stores the mode's settings, lets a head-mounted mode wait frame by
// frame for the tilt test, loads the headset kit for VR and loads the screen last. The tilt test
// passes on either axis: upright portrait, about (0, -1) in x and y, fails both, while (-1, 0)
// passes both.
bool IsReadyForHeadMountedStart(const engine::Vector3& acceleration) {
    return acceleration.x <= -0.8f || acceleration.y >= -0.2f;
}

void WriteSceneEntryPreferences(const SceneFacadeModel& scene, const std::string& authorId,
                                bool classroomScene) {
    using engine::PlayerPrefs;
    PlayerPrefs::SetString(PrefsKey::CurrentSceneName, scene.name);
    PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorID, authorId);
    PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorName, scene.author);
    PlayerPrefs::SetString(PrefsKey::SceneUID, scene.uid);
    PlayerPrefs::SetVector3(PrefsKey::CurrentStartPosition, {0, 0, 0});
    PlayerPrefs::SetVector3(PrefsKey::CurrentStartRotation, {0, 0, 0});
    PlayerPrefs::SetString(PrefsKey::QuestionLoadMethod, classroomScene
                                                             ? "viewerGetQuestionsFromScene"
                                                             : "creatorGetQuestionsFromScene");
    PlayerPrefs::SetString(PrefsKey::ScoreLoadMethod, classroomScene
                                                          ? "viewerSubmitQuestionAnswers"
                                                          : "creatorSubmitQuestionAnswers");
}

// Reads back what Enter stores for each mode. An empty or unknown name falls through to "VR",
// which is also the default mode.
std::string ModeOfSceneLoader(std::string_view sceneLoader) {
    if (sceneLoader == "SceneLoader360")
        return "360";
    if (sceneLoader == "SceneLoaderNonGyro")
        return "touch";
    return "VR";
}

void SceneSelection::EnterScene() {
    // A repeated call replaces the running entry, so two tasks never wait side by side and load
    // the screen twice.
    StopTask(entry_);
    entry_ = StartTask(Enter());
}

engine::Task SceneSelection::Enter() {
    using engine::PlayerPrefs;
    const bool headMounted = mode == "VR" || mode == "360";
    if (mode == "VR") {
        SetShown(instructionPanel, true);
        PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, "cardboard");
        PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "VRSceneLoader");
    } else if (mode == "360") {
        SetShown(instructionPanel360, true);
        PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, "");
        PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "SceneLoader360");
    } else {
        // Any mode other than "VR" and "360" lands here and skips the wait below.
        PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, "");
        PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "SceneLoaderNonGyro");
    }
    if (headMounted) {
        // The test comes before the first wait, so a phone already turned goes on without losing a
        // frame.
        while (!IsReadyForHeadMountedStart(GetWorld().GetInput().Acceleration()))
            co_await engine::NextFrame{};
    }
    if (mode == "VR") {
        // The headset kit takes a device a frame after it is asked for.
        engine::VrDevice::LoadDeviceByName("cardboard");
        co_await engine::NextFrame{};
        engine::VrDevice::SetEnabled(true);
    }
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    // The same screen is loaded for each mode; the loader name stored above tells them apart, so
    // it must be written before this.
    GetWorld().LoadScene(std::string(kViewerScreen));
}

}  // namespace orvana
