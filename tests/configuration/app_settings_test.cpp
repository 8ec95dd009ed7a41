// AppSettings: addresses from the configuration, the function names, the question and score
// functions from the preferences, and the "IsVRMode" default at first activation.
#include "src/configuration/app_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "src/configuration/prefs_key.h"
#include "tests/support/call_fixture.h"

namespace orvana {
namespace {

using AppSettingsTest = testing::CallTest;

// These tests follow each kind of AppSettings value back to its source. Server addresses go from
// ViewerSettings through Apply to the fields of the instance, so they are set and applied before
// the instance is asked for. Function names come from static getters, and those for questions and
// scores read the player preferences. The last test checks what the first activation of an
// instance writes to those preferences.
TEST_F(AppSettingsTest, AddressesComeFromTheConfiguredServer) {
    ASSERT_TRUE(ViewerSettings::Set("cloudFunctionBaseUrl", "https://fn.example"));
    ASSERT_TRUE(ViewerSettings::Set("storageBaseUrl", "https://store.example/b"));
    ViewerSettings::Apply();
    AppSettings* settings = AppSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->APIRootURL, "https://fn.example/");
    EXPECT_EQ(settings->sceneModelUrl, "https://store.example/b/orvana-lab/UserData/");
    EXPECT_EQ(settings->assetBundleUrl, "https://store.example/b/orvana-lab/AssetBundles/");
    EXPECT_EQ(settings->mainDirectoryUrl, "https://store.example/b/orvana-lab/");
}

TEST_F(AppSettingsTest, FunctionNamesAndTheSceneOriginsQuestionFunctions) {
    EXPECT_EQ(AppSettings::GetClassroomURL(), ConstantStrings::APIGetClassroom);
    EXPECT_EQ(AppSettings::GetViewerLogURL(), ConstantStrings::APIGetViewerLog);
    EXPECT_EQ(AppSettings::viewerGetVideoURL(), "getMP4URL");
    EXPECT_EQ(AppSettings::GetPhoto360ListURL(), "viewerGet360PhotoList");
    // Empty until a load method is stored. The same getter returns the new name after the
    // SetString below, so the preference is read at the time of the call.
    EXPECT_EQ(AppSettings::GetQuestionsURL(), "");
    engine::PlayerPrefs::SetString(PrefsKey::QuestionLoadMethod, "viewerGetQuestionsFromScene");
    engine::PlayerPrefs::SetString(PrefsKey::ScoreLoadMethod, "creatorSubmitQuestionAnswers");
    EXPECT_EQ(AppSettings::GetQuestionsURL(), "viewerGetQuestionsFromScene");
    EXPECT_EQ(AppSettings::GetQuizScoreURL(), "creatorSubmitQuestionAnswers");
}

TEST_F(AppSettingsTest, FirstActivationStoresFalseUnderIsVRModeOnlyWhenMissing) {
    struct Case {
        std::optional<int> stored;
        int expected;
    };
    for (const Case c : {Case{std::nullopt, 0}, Case{1, 1}}) {
        engine::PlayerPrefs::DeleteKey(PrefsKey::IsVRMode);
        if (c.stored)
            engine::PlayerPrefs::SetInt(PrefsKey::IsVRMode, *c.stored);
        AppSettings* settings = AppSettings::Instance();
        world.Step();
        EXPECT_TRUE(engine::PlayerPrefs::HasKey(PrefsKey::IsVRMode));
        // The fallback of -1 matches neither expected value, so a missing key cannot pass for a
        // stored 0.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefsKey::IsVRMode, -1), c.expected);

        // Later activations leave the preference alone.
        engine::PlayerPrefs::DeleteKey(PrefsKey::IsVRMode);
        // The key has just been deleted, so switching the same instance off and on would bring it
        // back if every activation wrote the default.
        settings->GetGameObject().SetActive(false);
        settings->GetGameObject().SetActive(true);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(PrefsKey::IsVRMode));
        // Removes this instance so that the next case gets a new one with a first activation of
        // its own.
        settings->ForceDestroy();
        world.Step();
    }
}

}  // namespace
}  // namespace orvana
