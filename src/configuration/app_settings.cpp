// The addresses start from the configured server constants, so a screen that sets none still
// talks to the configured back end.
#include "src/configuration/app_settings.h"

#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"

namespace orvana {

AppSettings::AppSettings() {
    const ConstantStrings& strings = ConstantStrings::Current();
    APIRootURL = strings.APIRootURL;
    sceneModelUrl = strings.SceneModelURL;
    assetBundleUrl = strings.AssetBundleURL;
    mainDirectoryUrl = strings.MainDirectoryURL;
}

std::string AppSettings::GetQuestionsURL() {
    return engine::PlayerPrefs::GetString(PrefsKey::QuestionLoadMethod);
}

std::string AppSettings::GetQuizScoreURL() {
    return engine::PlayerPrefs::GetString(PrefsKey::ScoreLoadMethod);
}

void AppSettings::OnActivated() {
    if (activated_once_)
        return;
    activated_once_ = true;
    if (!engine::PlayerPrefs::HasKey(PrefsKey::IsVRMode))
        engine::PlayerPrefs::SetBool(PrefsKey::IsVRMode, false);
}

}  // namespace orvana
