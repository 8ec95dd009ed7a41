// The server's addresses and cloud function names. The addresses come from settings (by default
// the local back end on loopback); the function names are fixed by the back end.
#pragma once

#include <string>
#include <string_view>

namespace orvana {

struct ConstantStrings {
    // Where the two base addresses come from; a trailing "/" is added when missing.
    struct Settings {
        std::string cloudFunctionBaseUrl = "http://127.0.0.1:8080/functions/";
        std::string storageBaseUrl = "http://127.0.0.1:8080/storage/";
    };

    std::string APIRootURL;        // cloud function base; a function's name is appended directly
    std::string SceneModelURL;     // storage base + "orvana-lab/UserData/"
    std::string AssetBundleURL;    // storage base + "orvana-lab/AssetBundles/"
    std::string MainDirectoryURL;  // storage base + "orvana-lab/"

    static constexpr std::string_view APIGetSceneList = "creatorGetSceneList";
    static constexpr std::string_view APIGetSceneListFromClassroomId =
        "viewerGetSceneListFromClassroomID";
    static constexpr std::string_view APIRegisterToClassroomId = "viewerRegisterToClassroom";
    static constexpr std::string_view APIGetClassroom = "viewerGetClassroomByCode";
    static constexpr std::string_view APIGetViewerClassroomList = "viewerGetClassroomList";
    static constexpr std::string_view APIGetSceneDemo = "viewerGetSceneDemo";
    static constexpr std::string_view GetQuizTakenFlag = "accountCanTakeQuiz";
    static constexpr std::string_view APIGetViewerLog = "viewerPostLog";
    static constexpr std::string_view APIUnregisterClassroom = "viewerUnregisterClassroom";
    static constexpr std::string_view APIPostVersion = "postViewerVersion";
    static constexpr std::string_view APIGetVersion = "getViewerVersion";
    static constexpr std::string_view APIGetTranslatedObject = "getTranslatedObject";

    static ConstantStrings FromSettings(const Settings& settings);

    // Replaces the process-wide values; call at start-up, before any request is made.
    static void Configure(const Settings& settings);
    // The process-wide values (the defaults until Configure is called).
    static const ConstantStrings& Current();
};

}  // namespace orvana
