// The server's endpoints and cloud function names: one immutable value, built once from the
// viewer settings when they are applied; the function names are fixed by the back end.
#pragma once

#include <string>
#include <string_view>

namespace orvana {

struct ViewerSettings;

struct ConstantStrings {
    std::string APIRootURL;        // cloud function base; a function's name is appended directly
    std::string SceneModelURL;     // storage base + "orvana-lab/UserData/"
    std::string AssetBundleURL;    // storage base + "orvana-lab/AssetBundles/"
    std::string MainDirectoryURL;  // storage base + "orvana-lab/"
    std::string VideoFunctionRootURL;  // base of the video cloud function "getMP4URL"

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
    static constexpr std::string_view APIGetSceneData = "viewerGetSceneData";

    // The endpoints of the settings; each base gets a trailing "/" when it has none.
    static ConstantStrings FromSettings(const ViewerSettings& settings);

    // Replaces the process-wide value; ViewerSettings::Apply() calls it at start-up, before any
    // request is made.
    static void Configure(const ViewerSettings& settings);
    // The process-wide value (the default settings' endpoints until Configure is called).
    static const ConstantStrings& Current();
};

}  // namespace orvana
