// The first screen's decision and the sign-in screen: server check with its 15 s limit, the
// Google sign-in and the exchange with its 30 s limit, failures, login time, sign-out and the
// way into the gallery.
#include <gtest/gtest.h>

#include "engine/account/push_messaging.h"
#include "engine/services/services.h"
#include "src/account/android_sign_in_caller.h"
#include "src/account/login_google.h"
#include "src/account/orvana_data_manager.h"
#include "src/account/session_checks.h"
#include "src/account/should_login.h"
#include "src/configuration/prefs_key.h"
#include "tests/account/account_fixture.h"

namespace orvana {
namespace {

using engine::FakeReply;
using engine::PlayerPrefs;

// Replies are queued and requests are counted under these exact strings, so they have to match the
// addresses the sign-in code asks for. If one differs, the reply queued here is not the one the
// request gets.
constexpr const char* kStatusUrl = "http://127.0.0.1:8080/storage/orvana-lab/ServerStatus.json";
constexpr const char* kProbeUrl = "http://127.0.0.1:8080/generate_204";
constexpr const char* kTimeUrl = "http://127.0.0.1:8080/functions/getCurrentTime";

using BootScreen = testing::AccountTest;

// Nothing is stored beforehand, so the boot component has to write the scene, loader and device
// keys itself. The empty session list shows that landing on the sign-in screen does not count as
// restoring a session.
TEST_F(BootScreen, FirstStartWritesTheDefaultsAndOpensTheSignInScreen) {
    world.CreateGameObject("Boot")->AddComponent<ShouldLogin>();
    Frames(3);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentGalleryScene), "Gallery New");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader), "VRSceneLoader");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentVRDevice), "cardboard");
    EXPECT_EQ(world.ActiveScreen(), "Dashboard");
    EXPECT_TRUE(sessions.empty());
}

// The stored gallery and loader differ from the first-start defaults ("Gallery New" and
// "VRSceneLoader"), so a start that wrote the defaults over existing keys would fail here. The
// keys must be set before the component is added, because it decides from them.
TEST_F(BootScreen, AStoredSessionOpensTheGalleryWithTheStoredDevice) {
    PlayerPrefs::SetString(PrefsKey::CurrentGalleryScene, "Gallery");
    PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "SceneLoaderNonGyro");
    PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, "");
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    world.CreateGameObject("Boot")->AddComponent<ShouldLogin>();
    Frames(4);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentGalleryScene), "Gallery");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader), "SceneLoaderNonGyro");
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_TRUE(engine::VrDevice::Enabled());
    EXPECT_EQ(engine::VrDevice::Orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(sessions, std::vector<std::string>{"restored"});
}

// The fetch has to outlive the screen that started it. The reply is held back for 10 polls while
// the gallery opens, and 20 frames leave room for both. Offline mode must send no request and take
// the device clock instead.
TEST_F(BootScreen, AStoredSessionGetsItsLoginTimeEvenThoughTheGalleryOpensAtOnce) {
    struct Case {
        const char* mode;
        bool asksTheServer;
    };
    for (const Case& c : {Case{"online", true}, Case{"offline", false}}) {
        SCOPED_TRACE(c.mode);
        // LoginTime is static and survives from one case to the next. Without clearing it, the
        // value of the online case could hide an offline case that stored nothing.
        OrvanaDataManager::LoginTime.clear();
        // The transport's request list keeps growing across the cases, so each case compares
        // against the count taken before it: one more request when online, none when offline.
        const std::size_t before = fake->RequestsTo(kTimeUrl).size();
        // The reply comes only after the gallery has opened.
        if (c.asksTheServer)
            fake->ReplyToUrl(kTimeUrl, FakeReply::Ok(R"({"result":1741064767089})").DelayPolls(10));
        PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, c.mode);
        PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
        world.CreateGameObject("Boot")->AddComponent<ShouldLogin>();
        Frames(20);
        EXPECT_EQ(world.ActiveScreen(), "Gallery");
        EXPECT_EQ(fake->RequestsTo(kTimeUrl).size() - before, c.asksTheServer ? 1u : 0u);
        if (c.asksTheServer) {
            EXPECT_EQ(OrvanaDataManager::LoginTime, "1741064767089");
        } else {
            // The offline value is in Unix seconds, while the server's 13-digit result above is
            // kept exactly as sent. The tolerance of 5 covers the time between storing the value
            // and reading the clock here.
            const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
            EXPECT_NEAR(std::stoll(OrvanaDataManager::LoginTime), now, 5);
        }
        EXPECT_EQ(world.Find(LoginTimeFetch::kObjectName), nullptr) << "the fetch's host is gone";
    }
    // Static state would otherwise carry over into the next test in the same process.
    OrvanaDataManager::LoginTime.clear();
}

// Builds a sign-in screen by hand, with just the objects these tests look at. The tests then drive
// it in steps: a call on the caller, a completion on the fake Google or auth service, and some
// frames so that the waiting tasks notice it.
struct SignInScreen : testing::AccountTest {
    AndroidSignInCaller* caller = nullptr;
    engine::GameObject* sign_in_button = nullptr;
    engine::GameObject* offline_button = nullptr;
    engine::GameObject* busy = nullptr;
    engine::Text* error = nullptr;
    int setup_finished = 0;

    void SetUp() override {
        AccountTest::SetUp();
        caller = world.CreateGameObject("Caller")->AddComponent<AndroidSignInCaller>();
        // Turned off before the first frame, so that no status request starts by itself. Tests
        // that want the check queue a reply first and then call CheckServer.
        caller->checkServerOnStart = false;
        caller->webClientId = "client-1";
        sign_in_button = world.CreateGameObject("Sign In");
        offline_button = world.CreateGameObject("Offline");
        busy = world.CreateGameObject("Busy");
        engine::GameObject* panel = world.CreateGameObject("Error Panel");
        // The text is made a child of the panel because the screen shows an error by activating
        // the text's parent. ErrorShown depends on this nesting and would dereference a missing
        // parent without it.
        error = world.CreateGameObject("Error Text", &panel->GetTransform())
                    ->AddComponent<engine::Text>();
        caller->logInButton = sign_in_button;
        caller->offlineSignInButton = offline_button;
        caller->serverLoadingPanel = busy;
        caller->errorText = error;
        caller->percentageText = world.CreateGameObject("Percent")->AddComponent<engine::Text>();
        caller->onFirebaseSetupFinished.AddListener([this] { ++setup_finished; });
        // One frame lets the component start with its references and listener already in place.
        Frames(1);
    }
    bool ErrorShown() const { return error->GetTransform().Parent()->GetGameObject().ActiveSelf(); }

    // The fields are filled by position, so their order matters. Later checks expect the second as
    // the token handed to the exchange, the third as the stored email and the fourth as the stored
    // display name.
    engine::GoogleAccount Account() const {
        return {"100000000000000000002", "google-id-token-1", "budi@example.org",
                "Budi Santoso",          "Santoso",           "http://example.org/budi.png"};
    }
    // Google sign-in succeeded and the probe answered.
    void SignInWithGoogle() {
        // The probe reply stays available for repeated use, so a connection check at any later
        // step of the sign-in succeeds too. Tests of a lost connection queue their own failing
        // reply instead of calling this helper.
        fake->ReplyToUrl(kProbeUrl, FakeReply::Status(204), engine::FakeTransport::kAlways);
        fake->ReplyToUrl(kTimeUrl, FakeReply::Ok(R"({"result":"2025-03-04T05:06:07.089Z"})"));
        caller->TryToSignIn();
        // The check comes before the success callback is used, since that callback exists once a
        // sign-in has been started. A failed ASSERT returns from this helper alone; the test that
        // called it carries on.
        ASSERT_EQ(google->calls, 1);
        EXPECT_EQ(google->client_id, "client-1");
        google->success(Account());
    }
};

// Two kinds of failure are told apart. A reply that arrives but does not report "200", such as
// "502" or an HTML page, gives the maintenance text; a transport error or HTTP 500 gives the
// communication text. Either one offers offline sign-in. With a stored session a good status
// finishes the setup at once, so the sign-in button stays hidden.
TEST_F(SignInScreen, ServerCheckOutcomes) {
    struct Case {
        const char* name;
        FakeReply reply;
        bool stored_session;
        const char* error_text;  // empty: no error
        bool sign_in_button;
    };
    const Case cases[] = {
        {"available", FakeReply::Ok(R"({"status":"200","message":"ok"})"), false, "", true},
        {"stored session", FakeReply::Ok(R"({"status":"200","message":"ok"})"), true, "", false},
        {"maintenance", FakeReply::Ok(R"({"status":"502","message":"later"})"), false,
         "Server currently under maintenance.", false},
        {"unreadable", FakeReply::Ok("<html>"), false, "Server currently under maintenance.",
         false},
        {"network error", FakeReply::NetworkError(), false, "Error communicating with server.",
         false},
        {"http error", FakeReply::Status(500), false, "Error communicating with server.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, c.stored_session);
        PlayerPrefs::DeleteKey(PrefsKey::CurrentSignInMode);
        // All cases share one screen, so whatever an earlier case may have changed is put back
        // first. The buttons start hidden, which means a visible one was shown by this check.
        sign_in_button->SetActive(false);
        offline_button->SetActive(false);
        error->GetTransform().Parent()->GetGameObject().SetActive(false);
        setup_finished = 0;
        fake->ReplyToUrl(kTimeUrl, FakeReply::Ok(R"({"result":"now"})"));
        fake->ReplyToUrl(kStatusUrl, c.reply);
        caller->CheckServer();
        Frames(4);
        // The expected text doubles as the success flag: a row without an error text is one where
        // the server counts as connected.
        const bool ok = std::string(c.error_text).empty();
        EXPECT_EQ(caller->isConnectedToOrvanalab, ok);
        EXPECT_EQ(ErrorShown(), !ok);
        EXPECT_EQ(offline_button->ActiveSelf(), !ok);
        EXPECT_FALSE(busy->ActiveSelf());
        if (!ok) {
            EXPECT_EQ(error->GetText(), c.error_text);
        }
        // The key was deleted before the check, so a failed check has to leave it absent, which
        // reads back as an empty string.
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSignInMode), ok ? "online" : "");
        EXPECT_EQ(sign_in_button->ActiveSelf(), c.sign_in_button);
        // The condition groups as (ok && stored_session) ? 1 : 0, so setup finishes for the
        // "stored session" row and for no other.
        EXPECT_EQ(setup_finished, ok && c.stored_session ? 1 : 0);
    }
    // Only the stored session fetched the login time, and without any Google sign-in.
    EXPECT_EQ(fake->RequestsTo(kTimeUrl).size(), 1u);
    EXPECT_EQ(OrvanaDataManager::LoginTime, "now");
    EXPECT_EQ(google->calls, 0);
}

// The reply is due after 16 * 60 = 960 polls, about 16 s at 60 polls a second, one second past the
// limit. The steps look at 14.9 s (still busy), 15.1 s (timed out) and 17.1 s (reply arrived and
// ignored).
TEST_F(SignInScreen, AStatusThatTakesFifteenSecondsTimesOutAndItsLateReplyChangesNothing) {
    fake->ReplyToUrl(kStatusUrl, FakeReply::Ok(R"({"status":"200"})").DelayPolls(16 * 60));
    caller->CheckServer();
    Seconds(14.9);
    EXPECT_TRUE(busy->ActiveSelf());
    EXPECT_FALSE(ErrorShown());
    Seconds(0.2);
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(error->GetText(), "Server Connection Timeout");
    EXPECT_TRUE(offline_button->ActiveSelf());
    EXPECT_FALSE(busy->ActiveSelf());
    Seconds(2);
    // Proves that the late reply really came in. Without this the checks below would also pass if
    // the request were still pending.
    ASSERT_TRUE(fake->Requests().front()->IsDone());
    EXPECT_FALSE(caller->isConnectedToOrvanalab);
    EXPECT_FALSE(sign_in_button->ActiveSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefsKey::CurrentSignInMode));
}

// Follows the sign-in through its stages: the Google account is stored, its token goes to the
// exchange, a fresh bearer token is requested, and only then are the session keys written. Each
// fake operation is completed by hand, so the state between two stages can be checked.
TEST_F(SignInScreen, ACompleteSignInStoresTheSession) {
    SignInWithGoogle();
    Frames(3);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::AccountEmail), "budi@example.org");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::AccountToken), "google-id-token-1");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::UserToken), "google-id-token-1");
    EXPECT_EQ(OrvanaDataManager::Email, "budi@example.org");
    ASSERT_EQ(auth->google_tokens, std::vector<std::string>{"google-id-token-1"});
    EXPECT_EQ(caller->LoadingProgress, 1);
    // The token given here, "first", must not end up as the stored JWT. The stored one comes from
    // the second, forced request, which is completed with "bearer-token-1" below.
    auth->sign_in->Complete("budi-santoso", "first");
    Frames(2);
    // The token operation exists only after the screen has seen the exchange complete, hence the
    // frames before it. It is dereferenced below, so the test stops here if it is missing.
    ASSERT_TRUE(auth->token);
    EXPECT_EQ(auth->forced, std::vector<bool>{true});
    // The login flag has to wait for the bearer token. If it were set now, an interruption would
    // leave a start that believes in a session without a JWT.
    EXPECT_FALSE(PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
    auth->user = "budi-santoso";
    auth->token->Complete("budi-santoso", "bearer-token-1");
    Frames(3);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::UserID), "budi-santoso");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::JWTToken), "bearer-token-1");
    EXPECT_TRUE(PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
    EXPECT_TRUE(PlayerPrefs::GetBool(PrefsKey::ShouldPlaySwipeTutorial));
    EXPECT_EQ(caller->percentageText->GetText(), "100%");
    EXPECT_EQ(setup_finished, 1);
    EXPECT_EQ(sessions, std::vector<std::string>{"signed-in"});
    EXPECT_EQ(OrvanaDataManager::LoginTime, "2025-03-04T05:06:07.089Z");
    EXPECT_TRUE(errors->reports.empty());
}

// The connection probe outranks the error content: "12501" is LOGIN_CANCELLED when the probe
// answers but NO_INTERNET when it does not. The text "Network Error" gives NO_INTERNET even with a
// working probe, and other content falls through to LOGIN_FAILED.
TEST_F(SignInScreen, SignInFailuresAreClassified) {
    struct Case {
        const char* name;
        std::string content;
        bool probe_reaches;
        const char* status;
    };
    const Case cases[] = {
        {"cancelled", "12501", true, "LOGIN_CANCELLED"},
        {"other error", "state mismatch", true, "LOGIN_FAILED"},
        {"no internet", "12501", false, "NO_INTERNET"},
        {"network error", "Network Error", true, "NO_INTERNET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that exactly one report is expected every time, and index 0
        // belongs to the current case.
        errors->reports.clear();
        fake->ReplyToUrl(kProbeUrl,
                         c.probe_reaches ? FakeReply::Status(204) : FakeReply::NetworkError());
        caller->TryToSignIn();
        google->failure(c.content);
        Frames(3);
        ASSERT_EQ(errors->reports.size(), 1u);
        EXPECT_EQ(errors->reports[0].status, c.status);
        EXPECT_EQ(errors->reports[0].code, "0");
        EXPECT_EQ(caller->LoadingProgress, 0);
    }
    // The list was last cleared at the start of the final row, so this reads the message of the
    // "network error" case.
    EXPECT_EQ(errors->reports[0].message, "No Internet Connection");
    EXPECT_TRUE(auth->google_tokens.empty());
}

// Google succeeds here and the connection is lost afterwards. The probe between the two steps must
// stop the flow before the token reaches the auth service, which the empty token list shows.
TEST_F(SignInScreen, TheNetworkDroppingBeforeTheExchangeStopsIt) {
    fake->ReplyToUrl(kProbeUrl, FakeReply::NetworkError());
    caller->TryToSignIn();
    google->success(Account());
    Frames(4);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"NO_INTERNET"});
    EXPECT_TRUE(auth->google_tokens.empty());
    // The account keys of the first step stay; the session keys are not written.
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::AccountDisplayName), "Budi Santoso");
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefsKey::JWTToken));
}

// Brackets the 30 s limit with checks at 29.9 s and 30.1 s. The exchange then succeeds anyway, and
// the empty list of forced token requests shows that the abandoned flow does not resume and write
// a session after the failure was reported.
TEST_F(SignInScreen, AnExchangeThatCompletesAfterThirtySecondsIsIgnored) {
    SignInWithGoogle();
    Seconds(29.9);
    EXPECT_TRUE(errors->reports.empty());
    Seconds(0.2);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"LOGIN_FAILED"});
    auth->sign_in->Complete("budi-santoso", "late");
    Seconds(1);
    EXPECT_TRUE(auth->forced.empty());
    EXPECT_FALSE(PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefsKey::JWTToken));
    EXPECT_TRUE(sessions.empty());
}

// An exchange that ends with an error, well before the time limit, gives the same LOGIN_FAILED
// status as one that runs out of time.
TEST_F(SignInScreen, AFaultedExchangeIsAFailedSignIn) {
    SignInWithGoogle();
    Frames(3);
    auth->sign_in->Fault("INVALID_IDP_RESPONSE");
    Frames(4);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"LOGIN_FAILED"});
    EXPECT_FALSE(PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
}

// An HTTP error on the time request does not leave the login time empty: the device clock replaces
// it, as decimal seconds. The fetch runs as a task on the caller, so it needs frames to finish.
TEST_F(SignInScreen, GetCurrentTimeFailingGivesTheDeviceUnixSeconds) {
    fake->ReplyToUrl(kTimeUrl, FakeReply::Status(500));
    caller->StartTask(SessionChecks::FetchLoginTime());
    Frames(3);
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    EXPECT_NEAR(std::stoll(OrvanaDataManager::LoginTime), now, 5);
}

// The last argument is the value to keep when the reply holds no result. An error object therefore
// yields "before" with is_object true, while an array or broken JSON yields "before" with
// is_object false. A numeric result becomes its digits, 1741064767 giving "1741064767".
TEST(LoginTimeReply, ReadsTheResultsTextForm) {
    struct Case {
        const char* body;
        bool is_object;
        const char* time;
    };
    const Case cases[] = {
        {R"({"result":"2025-03-04T05:06:07.089Z"})", true, "2025-03-04T05:06:07.089Z"},
        {R"({"result":1741064767})", true, "1741064767"},
        {R"({"error":{"status":"INTERNAL"}})", true, "before"},
        {R"(["result"])", false, "before"},
        {"not json", false, "before"},
    };
    for (const Case& c : cases) {
        bool is_object = false;
        EXPECT_EQ(SessionChecks::LoginTimeFromReply(c.body, is_object, "before"), c.time) << c.body;
        EXPECT_EQ(is_object, c.is_object) << c.body;
    }
}

TEST_F(SignInScreen, SignOutRemovesExactlyTheSessionKeys) {
    // Every key gets a value first, so a key that is absent afterwards was removed by SignOut.
    for (std::string_view key : PrefsKey::All)
        PlayerPrefs::SetString(key, "value");
    auth->user = "budi-santoso";
    caller->SignOut();
    std::vector<std::string> removed;
    for (std::string_view key : PrefsKey::All) {
        if (!PlayerPrefs::HasKey(key))
            removed.emplace_back(key);
    }
    // The comparison is sensitive to order, and the removed keys are collected in the order of
    // PrefsKey::All. Reordering that list means reordering this expectation as well.
    EXPECT_EQ(removed, (std::vector<std::string>{"UserToken", "UserID", "JWTToken",
                                                 "AccountPhotoURL", "AccountToken"}));
    EXPECT_FALSE(PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
    EXPECT_TRUE(PlayerPrefs::GetBool(PrefsKey::ShouldRefreshAssetBundle));
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::AccountDisplayName), "value");
    EXPECT_EQ(auth->sign_outs, 1);
    EXPECT_EQ(sessions, std::vector<std::string>{"signed-out"});
}

TEST_F(SignInScreen, OfflineSignInChangesTheModeAndClosesThePushChannel) {
    auto channel = std::make_unique<engine::LongPollPushClient>([] { return "http://push.test/"; });
    // Ownership moves to Services on the next line, so this reference is kept for looking at the
    // channel later. It is valid until SetPush replaces the client, which is why Started is
    // checked before the reset at the end.
    const engine::LongPollPushClient& push = *channel;
    engine::Services::SetPush(std::move(channel));
    engine::Services::Push().Start();  // opened online on the sign-in screen
    PlayerPrefs::SetString(PrefsKey::AccountDisplayName, "Budi Santoso");
    caller->DoOfflineSignIn();
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSignInMode), "offline");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::AccountDisplayName), "Budi Santoso");
    EXPECT_EQ(sessions, std::vector<std::string>{"offline"});
    EXPECT_FALSE(push.Started());
    engine::Services::SetPush(nullptr);
}

TEST_F(SignInScreen, TheModeChoiceIsStoredAndTheHeadsetModeWaitsForThePhoneToTurn) {
    // Touch mode: no instruction panel, no device change, the gallery at once.
    caller->SetLoadVRDevice("");
    caller->SetSceneLoader("SceneLoaderNonGyro");
    caller->SetGallerySceneName("Gallery New");
    caller->SetNonGyro(true);
    caller->TryToSetUpVR();
    Frames(2);
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_TRUE(PlayerPrefs::GetBool(PrefsKey::CurrentNonGyro));
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader), "SceneLoaderNonGyro");

    // Headset mode on a new screen: waits while the phone is upright.
    world.LoadScene("Dashboard");
    Frames(1);
    // A second caller is made for the new scene and configured from scratch, as the fixture's one
    // was set up for touch mode on the earlier screen.
    auto* headset = world.CreateGameObject("Caller")->AddComponent<AndroidSignInCaller>();
    headset->checkServerOnStart = false;
    engine::GameObject* instruction = world.CreateGameObject("Instruction");
    // Hidden at first, so that finding it active later shows that TryToSetUpVR displayed it.
    instruction->SetActive(false);
    headset->SetPhoneInstruction(instruction);
    headset->SetLoadVRDevice("cardboard");
    headset->SetSceneLoader("VRSceneLoader");
    headset->SetNonGyro(false);
    Frames(1);
    headset->TryToSetUpVR();
    // Ten frames pass with no change of acceleration, more than the touch mode needed to reach the
    // gallery, so staying on the dashboard means the flow is really waiting.
    Frames(10);
    EXPECT_TRUE(instruction->ActiveSelf());
    EXPECT_EQ(world.ActiveScreen(), "Dashboard");
    // Gravity along the negative x axis stands for a phone turned on its side. This is what ends
    // the wait, after which the device is loaded and the gallery opens.
    world.GetInput().SetAcceleration({-1, 0, 0});
    Frames(4);
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_EQ(engine::VrDevice::LoadedDeviceName(), "cardboard");
    EXPECT_TRUE(engine::VrDevice::Enabled());
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentVRDevice), "cardboard");
}

}  // namespace
}  // namespace orvana

namespace orvana {
namespace {

// The alternative layout's controller differs only where its table says.
TEST_F(BootScreen, TheAlternativeSignInLayoutSignalsInsteadOfShowingPanels) {
    // Uses the plain boot fixture because this controller needs its own objects. The listeners are
    // attached before the first check, since the counters are the only sign of its outcome that a
    // good status leaves here.
    auto* alt = world.CreateGameObject("Alt")->AddComponent<SignInWithGoogleAndroid>();
    alt->checkServerOnStart = false;
    engine::GameObject* panel = world.CreateGameObject("Error Panel");
    alt->errorText =
        world.CreateGameObject("Error Text", &panel->GetTransform())->AddComponent<engine::Text>();
    alt->welcomeUserText = world.CreateGameObject("Welcome")->AddComponent<engine::Text>();
    int fresh = 0, failed = 0;
    alt->onFreshLogin.AddListener([&] { ++fresh; });
    alt->onLoginFailed.AddListener([&] { ++failed; });
    Frames(1);

    fake->ReplyToUrl(kStatusUrl, FakeReply::Ok(R"({"status":"200"})"));
    alt->CheckServer();
    Frames(3);
    EXPECT_EQ(fresh, 1);
    fake->ReplyToUrl(kStatusUrl, FakeReply::Ok(R"({"status":"502"})"));
    alt->CheckServer();
    Frames(3);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(alt->errorText->GetText(), "Server currently under maintenance.");

    // A slow exchange shows the time-out text and reports nothing.
    fake->ReplyToUrl(kProbeUrl, FakeReply::Status(204), engine::FakeTransport::kAlways);
    fake->ReplyToUrl(kTimeUrl, FakeReply::Ok(R"({"result":"now"})"));
    alt->TryToSignIn();
    google->success({"1", "google-token", "a@example.org", "Ani", "", ""});
    // One second past the 30 s limit of the exchange. The standard screen reports LOGIN_FAILED at
    // this point, whereas this one puts the time-out text on screen and leaves the report list
    // empty.
    Seconds(31);
    EXPECT_EQ(alt->errorText->GetText(), "Server Connection Timeout");
    EXPECT_TRUE(errors->reports.empty());
    // A failure leaves the progress where it was.
    alt->OnFailure("12501");
    Frames(3);
    // The progress reached 1 during the sign-in above and is kept, where the standard screen goes
    // back to 0. The failure is still classified and reported in the same way.
    EXPECT_EQ(alt->LoadingProgress, 1);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"LOGIN_CANCELLED"});

    PlayerPrefs::SetString(PrefsKey::AccountDisplayName, "Ani");
    alt->WelcomeTheUser();
    EXPECT_EQ(alt->welcomeUserText->GetText(), "Welcome Ani!");
}

// Loads the tables from the source tree, so the expected words depend on the project's own
// localization data. Both texts are created after PopulateTextComponent has run and must still
// follow a later Translate.
TEST_F(SignInScreen, TheGreetingsFollowALanguageChange) {
    LoadSharedTranslationTables(ORVANA_SOURCE_DIR "/data/localization");
    auto* manager = world.CreateGameObject("Localization")->AddComponent<TextLocalizationManager>();
    manager->PopulateTextComponent(SharedTranslationTables());
    caller->welcomeUserText = world.CreateGameObject("Hello")->AddComponent<engine::Text>();
    caller->welcomeUsername = world.CreateGameObject("Welcome")->AddComponent<engine::Text>();
    PlayerPrefs::SetString(PrefsKey::AccountDisplayName, "Budi");
    caller->WelcomeTheUser();
    caller->WelcomeTheUserRichText();
    EXPECT_EQ(caller->welcomeUserText->GetText(), "Hello, Budi");
    manager->SetLanguage(Language::Indonesian);
    manager->Translate();
    EXPECT_EQ(caller->welcomeUserText->GetText(), "Halo, Budi");
    // The expected text is looked up in the language now active, and the key includes its trailing
    // space. The user's name is appended untranslated.
    EXPECT_EQ(caller->welcomeUsername->GetText(),
              TextLocalizationManager::GetTranslatedText("Welcome ") + "Budi");
    // Switching back shows that a greeting already rewritten once can be rewritten again, with the
    // name still in it exactly once.
    manager->SetLanguage(Language::English);
    manager->Translate();
    EXPECT_EQ(caller->welcomeUserText->GetText(), "Hello, Budi");
}

// The exact comparisons matter here: the account passed in also carries a token and an email
// address, and any trace of them in the text would fail the test.
TEST_F(BootScreen, TheDiagnosticSignInMirrorsTheLogAndShowsOnlyTheName) {
    engine::GameObject* object = world.CreateGameObject("Login Google");
    auto* text = object->AddComponent<engine::Text>();
    auto* login = object->AddComponent<LoginGoogle>();
    login->webClientId = "diagnostic-client";
    DebugBuild::Mirror("first line");
    EXPECT_EQ(text->GetText(), "first line\n");

    login->SignIn();
    EXPECT_EQ(google->client_id, "diagnostic-client");
    google->success({"1", "google-id-token-secret", "a@example.org", "Ani", "", ""});
    // A mirrored line ends with a newline and the name is added with a newline in front of it,
    // which gives the blank line between them. A failure, in contrast, replaces the whole text.
    EXPECT_EQ(text->GetText(), "first line\n\nDisplay Name: Ani");
    login->SignIn();
    google->failure("12501");
    EXPECT_EQ(text->GetText(), "Login failss ! : 12501");
    // An inactive object must stop receiving mirrored lines, so the text stays as the failure left
    // it.
    object->SetActive(false);
    DebugBuild::Mirror("not shown");
    EXPECT_EQ(text->GetText(), "Login failss ! : 12501");
}

}  // namespace
}  // namespace orvana
