// The sign-in screen state by state, in English and in Indonesian (whose texts run longer): each
// state shows its own card with the texts it is about, and holds the layout rules (texts inside
// their panels and uncut, none overlapping, controls large enough) at 1280 x 720 and 1920 x 1080.
// The states the end-to-end cases cannot stop in are here too: the service check still running,
// the sign-in's exchange under way, and a stored session signing out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/account/google_sign_in.h"
#include "engine/services/services.h"
#include "engine/storage/preferences.h"
#include "engine/ui/layout_check.h"
#include "src/account/android_sign_in_caller.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/text_localization_manager.h"
#include "src/screens/screens.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

// A sign-in whose browser stays open until the test answers or the student cancels.
class PendingGoogleSignIn : public engine::GoogleSignIn {
public:
    void SignIn(std::string_view, Success onSuccess, Failure onFailure) override {
        success_ = std::move(onSuccess);
        failure_ = std::move(onFailure);
    }
    void Cancel() override {
        if (Failure failure = std::exchange(failure_, {}))
            failure(std::string(engine::GoogleSignInErrors::Cancelled));
    }
    void Succeed() {
        if (Success success = std::exchange(success_, {}))
            success(engine::GoogleAccount{"42", "id-token", "budi@example.org", "Budi Santoso",
                                          "Santoso", ""});
    }

private:
    Success success_;
    Failure failure_;
};

struct DashboardLayoutTest : ::testing::TestWithParam<const char*> {
    void SetUp() override {
        LoadSharedTranslationTables(ORVANA_SOURCE_DIR "/data/localization");
        auto sign_in = std::make_unique<PendingGoogleSignIn>();
        google = sign_in.get();
        engine::Services::SetSignIn(std::move(sign_in));
        engine::PlayerPrefs::SetString(PrefsKey::LanguageSetting, GetParam());
        RegisterScreens(world);
    }
    void TearDown() override { engine::Services::SetSignIn(nullptr); }

    // The sign-in screen once the status document's request has had `reply`.
    void Open(engine::FakeReply reply) {
        const std::string status =
            ConstantStrings::Current().MainDirectoryURL + "ServerStatus.json";
        env.fake->ReplyToUrl(status, reply, 2);  // the caller's and the maintenance panel's
        // Every other request (the internet probe among them) is answered.
        env.fake->ReplyWhen(
            [status](const engine::HttpRequest& request) { return request.Url() != status; },
            engine::FakeReply::Ok("{}"), engine::FakeTransport::kAlways);
        world.LoadScene("Dashboard");
        // Shown texts translate themselves the frame after they first show.
        world.StepFrames(4);
        caller = world.FindObjectOfType<AndroidSignInCaller>();
        ASSERT_NE(caller, nullptr);
    }
    void Click(std::string_view name, int frames = 2) {
        engine::GameObject* object = world.Find(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->GetComponent<engine::Button>()->Click()) << name;
        world.StepFrames(frames);
    }
    // Fails with the state's layout faults; the texts it shows at 1280 x 720.
    std::vector<std::string> Check(const std::string& state) {
        std::vector<std::string> shown;
        for (const engine::LayoutView& view : engine::LayoutViewsFor(false)) {
            const engine::LayoutReport report = engine::CheckLayout(world, view);
            for (const std::string& problem : report.problems)
                ADD_FAILURE() << GetParam() << ", " << state << ": " << problem;
            if (shown.empty()) {
                for (const engine::LaidOutText& text : report.texts)
                    shown.push_back(text.text);
            }
        }
        return shown;
    }
    // Fails unless the state shows the translation of each of `sources` (its lines may wrap).
    void ExpectShown(const std::string& state, const std::vector<std::string>& sources) {
        std::vector<std::string> shown = Check(state);
        for (std::string& text : shown)
            std::replace(text.begin(), text.end(), '\n', ' ');
        for (const std::string& source : sources) {
            std::string wanted = TextLocalizationManager::GetTranslatedText(source);
            std::replace(wanted.begin(), wanted.end(), '\n', ' ');
            EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                                   [&](const std::string& text) {
                                       return text.find(wanted) != std::string::npos;
                                   }),
                      shown.end())
                << GetParam() << ", " << state << ": \"" << wanted << "\" is not shown";
        }
    }

    testing::LoadTestEnvironment env;
    testing::TestWorld world;
    PendingGoogleSignIn* google = nullptr;
    AndroidSignInCaller* caller = nullptr;
};

TEST_P(DashboardLayoutTest, SigningInStepByStep) {
    Open(engine::FakeReply::Ok(R"({"status": "200"})").DelayPolls(20));
    ExpectShown("checking the service", {"Connecting to Orvana Lab..."});
    world.StepFrames(21);
    ExpectShown("signed out", {"Sign in with your Google account", "Sign In"});
    Click("Sign In Button");
    ExpectShown("waiting for the browser", {"Continue in your browser", "Cancel"});
    Click("Cancel Sign In Button", 30);
    ExpectShown("cancelled", {"Login Cancelled", "Sign In"});
    Click("Sign In Button");
    google->Succeed();
    world.StepFrames(1);
    ExpectShown("exchanging the token", {"Signing in..."});
}

TEST_P(DashboardLayoutTest, TheServiceUnusableThenOfflineWithTheDevicePanels) {
    struct Case {
        const char* state;
        engine::FakeReply reply;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"unreachable",
         engine::FakeReply::NetworkError(),
         {"Error communicating with server.",
          "No Network found \nPlease Check your Internet Connection", "Retry", "Offline"}},
        {"maintenance",
         engine::FakeReply::Ok(R"({"status": "502", "message": "Back at noon."})"),
         {"Server currently under maintenance.", "Back at noon."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Open(c.reply);
        ExpectShown(c.state, c.shown);
    }
    caller->DoOfflineSignIn();
    world.StepFrames(2);
    ExpectShown("offline modes", {"Offline", "VR Mode", "Drag with your finger to look around",
                                  "Check Motion Sensors"});
    Click("Bluetooth Button");
    ExpectShown("Bluetooth pages",
                {"Switch on your Bluetooth controller and put it in pairing mode", "Next"});
    Click("Bluetooth Close Button");
    Click("Sensor Check Button", 60 * 4);
    ExpectShown("sensor check", {"Some sensors are missing", "Close"});
    Click("Sensor Check Close Button");
    Click("Language Button");
    ExpectShown("language choice", {"Choose your language", "Confirm"});
}

TEST_P(DashboardLayoutTest, AStoredSessionIsGreetedOnceAndSigningOutLeadsBackToSigningIn) {
    engine::PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    engine::PlayerPrefs::SetString(PrefsKey::AccountDisplayName, "Budi Santoso");
    Open(engine::FakeReply::Ok(R"({"status": "200"})"));
    ExpectShown("signed in", {"Choose how you will view the lessons", "Sign Out"});
    const std::vector<std::string> shown = Check("signed in");
    const std::string greeting = TextLocalizationManager::GetTranslatedText("Hello, ");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [&](const std::string& text) {
                                return text.find("Budi Santoso") != std::string::npos;
                            }),
              1)
        << "one greeting";
    EXPECT_NE(std::find(shown.begin(), shown.end(), greeting + "Budi Santoso"), shown.end());
    Click("Sign Out Button");
    ExpectShown("signed out", {"Sign in with your Google account", "Sign In"});
    EXPECT_FALSE(engine::PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DashboardLayoutTest,
                         ::testing::Values("English", "Indonesian"));

}  // namespace
}  // namespace orvana
