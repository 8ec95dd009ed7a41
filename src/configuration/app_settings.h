// The server addresses and cloud function names as the screens read them. The addresses are
// screen settings, starting from the one endpoints value (ConstantStrings::Current()); each
// function name has its own operation, and the question and score functions follow the chosen
// scene's origin through the preferences.
#pragma once

#include <string>
#include <string_view>

#include "src/app_shell/singleton_pattern.h"

namespace orvana {

class AppSettings : public SingletonPattern<AppSettings> {
public:
    AppSettings();

    std::string APIRootURL;        // cloud function base
    std::string sceneModelUrl;     // storage base + "orvana-lab/UserData/"
    std::string assetBundleUrl;    // storage base + "orvana-lab/AssetBundles/"
    std::string mainDirectoryUrl;  // storage base + "orvana-lab/"

    static constexpr std::string_view GetSceneListURL() { return "creatorGetSceneList"; }
    static constexpr std::string_view GetSceneListFromClassroomIDURL() {
        return "viewerGetSceneListFromClassroomID";
    }
    static constexpr std::string_view RegisterToClassroomIDURL() {
        return "viewerRegisterToClassroom";
    }
    static constexpr std::string_view GetClassroomURL() { return "viewerGetClassroomByCode"; }
    static constexpr std::string_view GetViewerClassroomListURL() {
        return "viewerGetClassroomList";
    }
    static constexpr std::string_view viewerGetVideoURL() { return "getMP4URL"; }
    static constexpr std::string_view GetQuizTakenFlagURL() { return "accountCanTakeQuiz"; }
    static constexpr std::string_view GetViewerLogURL() { return "viewerPostLog"; }
    static constexpr std::string_view UnregisterClassroom() { return "viewerUnregisterClassroom"; }
    static constexpr std::string_view GetVersion() { return "getViewerVersion"; }
    static constexpr std::string_view GetTranslatedObject() { return "getTranslatedObject"; }
    static constexpr std::string_view GetPhoto360ListURL() { return "viewerGet360PhotoList"; }
    static constexpr std::string_view GetViewerSceneListURL() { return "viewerGetSceneList"; }
    static constexpr std::string_view GetYoutubeTitle() { return "getVideoTitle"; }
    static constexpr std::string_view PostVersion() { return "postViewerVersion"; }

    // The preferences "QuestionLoadMethod" and "ScoreLoadMethod" as they are now.
    static std::string GetQuestionsURL();
    static std::string GetQuizScoreURL();

    // The first activation stores false under "IsVRMode" when that preference is missing.
    void OnActivated() override;

private:
    bool activated_once_ = false;
};

}  // namespace orvana
