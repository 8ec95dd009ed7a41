// The names of the preference keys through which the screens hand state to each other. Each
// value equals its name, except CurrentVRDevice, stored as "CurrentLoadedVRDevice".
#pragma once

#include <array>
#include <string_view>

namespace orvana {

// Gives each preference one compile-time name, so the screen that writes a value and the one that
// reads it meet on the same text, and a mistyped name does not compile. The texts are what storage
// is searched for: changing one leaves values saved under the old text unread. A new key goes in
// twice, as a constant and in All, whose size is written out. Too small a size does not compile,
// but too large a size silently leaves an empty name at the end.
struct PrefsKey {
    // A bool. ProcessDeepLinkData compares UserID with a link's uid only while this is true.
    static constexpr std::string_view IsLoggedIn = "IsLoggedIn";
    static constexpr std::string_view UserToken = "UserToken";
    // Matched against the uid of a shared link, so that a signed-in user's own link is not stored
    // as a shared scene.
    static constexpr std::string_view UserID = "UserID";
    // AppSettings::OnActivated stores false here when the key is missing and leaves an existing
    // value alone.
    static constexpr std::string_view IsVRMode = "IsVRMode";
    // This key and the next two describe one scene and belong together: the shared tile writes all
    // three just before it loads the viewer, and a partial update would mix two scenes.
    static constexpr std::string_view CurrentSceneName = "CurrentSceneName";
    // For a shared scene this is the uid from the link, the same one that builds the author's
    // picture address.
    static constexpr std::string_view CurrentSceneAuthorID = "CurrentSceneAuthorID";
    static constexpr std::string_view CurrentSceneAuthorName = "CurrentSceneAuthorName";
    static constexpr std::string_view CurrentStartPosition = "CurrentStartPosition";
    static constexpr std::string_view CurrentStartRotation = "CurrentStartRotation";
    // Holds a whole SceneModel as JSON, not a single value. The empty text counts as no shared
    // scene, and a new link overwrites the old one.
    static constexpr std::string_view SharedSceneModel = "SharedSceneModel";
    // Not written by the shared tile, which puts the link's uid under CurrentSceneAuthorID.
    static constexpr std::string_view SceneUID = "SceneUID";
    static constexpr std::string_view JWTToken = "JWTToken";
    static constexpr std::string_view CurrentSignInMode = "CurrentSignInMode";
    static constexpr std::string_view AccountDisplayName = "AccountDisplayName";
    static constexpr std::string_view AccountEmail = "AccountEmail";
    static constexpr std::string_view AccountFamilyName = "AccountFamilyName";
    static constexpr std::string_view AccountID = "AccountID";
    static constexpr std::string_view AccountPhotoURL = "AccountPhotoURL";
    static constexpr std::string_view AccountToken = "AccountToken";
    static constexpr std::string_view ShouldLogout = "ShouldLogout";
    static constexpr std::string_view ShouldRefreshAssetBundle = "ShouldRefreshAssetBundle";
    // A bool that starts as true: the function of the same name writes that on first reading, and
    // either swipe component stores false once a finger moves.
    static constexpr std::string_view ShouldPlaySwipeTutorial = "ShouldPlaySwipeTutorial";
    // Holds text, not a flag. AppSettings::GetQuestionsURL reads it anew on each call, so a change
    // takes effect at the next call.
    static constexpr std::string_view QuestionLoadMethod = "QuestionLoadMethod";
    // The counterpart for scores, read in the same way by AppSettings::GetQuizScoreURL.
    static constexpr std::string_view ScoreLoadMethod = "ScoreLoadMethod";
    static constexpr std::string_view CurrentClassroomUID = "CurrentClassroomUID";
    static constexpr std::string_view CurrentGalleryScene = "CurrentGalleryScene";
    // All lists this key by its stored text, so a search of that list for "CurrentVRDevice" finds
    // nothing.
    static constexpr std::string_view CurrentVRDevice = "CurrentLoadedVRDevice";
    static constexpr std::string_view CurrentSceneLoader = "CurrentSceneLoader";
    static constexpr std::string_view CurrentNonGyro = "CurrentNonGyro";
    static constexpr std::string_view CurrentClassroomName = "CurrentClassroomName";
    static constexpr std::string_view LanguageSetting = "LanguageSetting";

    // Every key, in the order above (the driver lists them; tests check they are distinct).
    static constexpr std::array<std::string_view, 31> All = {IsLoggedIn,
                                                             UserToken,
                                                             UserID,
                                                             IsVRMode,
                                                             CurrentSceneName,
                                                             CurrentSceneAuthorID,
                                                             CurrentSceneAuthorName,
                                                             CurrentStartPosition,
                                                             CurrentStartRotation,
                                                             SharedSceneModel,
                                                             SceneUID,
                                                             JWTToken,
                                                             CurrentSignInMode,
                                                             AccountDisplayName,
                                                             AccountEmail,
                                                             AccountFamilyName,
                                                             AccountID,
                                                             AccountPhotoURL,
                                                             AccountToken,
                                                             ShouldLogout,
                                                             ShouldRefreshAssetBundle,
                                                             ShouldPlaySwipeTutorial,
                                                             QuestionLoadMethod,
                                                             ScoreLoadMethod,
                                                             CurrentClassroomUID,
                                                             CurrentGalleryScene,
                                                             CurrentVRDevice,
                                                             CurrentSceneLoader,
                                                             CurrentNonGyro,
                                                             CurrentClassroomName,
                                                             LanguageSetting};
};

}  // namespace orvana
