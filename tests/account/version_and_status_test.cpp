// The version check's verdicts and failures, and the status observers: the maintenance panel
// and the maintenance error of the service check.
#include <gtest/gtest.h>

#include "src/account/account_error_observers.h"
#include "src/account/check_firebase.h"
#include "src/account/server_status_downloader.h"
#include "src/account/version_checker.h"
#include "tests/account/account_fixture.h"

namespace orvana {
namespace {

using engine::FakeReply;

// Checks how replies from the version function and the server status document turn into events,
// error reports and visible panels. The version tests compare version numbers directly, then feed
// the checker one reply after another and record the events and verdicts that follow. The status
// tests queue a document, let the downloader or the service check fetch it, and look at the
// objects that react. Queued replies have to be in place before the frames that run the request.
constexpr const char* kVersionUrl = "http://127.0.0.1:8080/functions/getViewerVersion";

using ServerStatusChecks = testing::AccountTest;

TEST(VersionComparison, ComparesTheFirstThreeNumbers) {
    struct Case {
        const char* app;
        const char* server;
        bool outdated;
    };
    const Case cases[] = {
        {"1.4.2", "1.10.0", true}, {"2.0.0", "1.9.9", false},     {"1.4.2", "1.4.2", false},
        {"1.4.2", "1.4.3", true},  {"1.4.2.9", "1.4.2.1", false}, {"1.4", "1.4.1", true},
        {"x.y.z", "0.0.1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionChecker::IsAppVersionOutdated(c.app, c.server), c.outdated)
            << c.app << " against " << c.server;
    }
}

// Records both outputs of the checker: its own four events by name, and the verdicts sent through
// the shared account events.
struct VersionCheck : testing::AccountTest {
    VersionChecker* checker = nullptr;
    std::vector<std::string> raised;
    std::vector<VersionVerdict> verdicts;
    // Kept so that TearDown can remove exactly this listener.
    engine::ListenerId listener = 0;

    void SetUp() override {
        AccountTest::SetUp();
        checker = world.CreateGameObject("Version")->AddComponent<VersionChecker>();
        // Switched off before the first frame, so that each request comes from a CheckVersion call
        // in the test.
        checker->checkOnStart = false;
        checker->device = "android";
        checker->appVersion = "1.4.2";
        checker->OnForceUpdate.AddListener([this] { raised.push_back("force"); });
        checker->OnNormalUpdate.AddListener([this] { raised.push_back("normal"); });
        checker->OnUpdateCheckPass.AddListener([this] { raised.push_back("pass"); });
        checker->OnCheckUpdateFailed.AddListener([this] { raised.push_back("failed"); });
        // This event is reached through a static function and is not tied to the fixture's world,
        // so the listener would remain after the test.
        listener = AccountEvents::Version().AddListener(
            [this](const VersionVerdict& v) { verdicts.push_back(v); });
        Frames(1);
    }
    void TearDown() override {
        // Removed before the base tear-down, because the lambda holds a pointer to this fixture
        // and must not be called once it is gone.
        AccountEvents::Version().RemoveListener(listener);
        AccountTest::TearDown();
    }
};

// force_update counts only when the app is outdated: the third case sends true with the app's own
// version, 1.4.2, and still passes. A network or HTTP error raises "failed", while a successful
// reply without a readable result raises nothing.
TEST_F(VersionCheck, EachReplyRaisesItsEvent) {
    struct Case {
        FakeReply reply;
        const char* event;  // "" for none
    };
    const Case cases[] = {
        {FakeReply::Ok(R"({"result":{"device":"android","version":"1.10.0","force_update":true}})"),
         "force"},
        {FakeReply::Ok(
             R"({"result":{"device":"android","version":"1.10.0","force_update":false}})"),
         "normal"},
        {FakeReply::Ok(R"({"result":{"device":"android","version":"1.4.2","force_update":true}})"),
         "pass"},
        {FakeReply::NetworkError(), "failed"},
        {FakeReply::Status(404, R"({"error":{"status":"NOT_FOUND"}})"), "failed"},
        {FakeReply::Ok(R"({"error":{"status":"INTERNAL"}})"), ""},
        {FakeReply::Ok("<html>"), ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison also catches a second event from the same
        // reply.
        raised.clear();
        fake->ReplyToUrl(kVersionUrl, c.reply);
        checker->CheckVersion();
        Frames(3);
        EXPECT_EQ(raised, std::string(c.event).empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.event})
            << c.event;
    }
    // Seven cases give seven requests, so a failed check is not repeated.
    ASSERT_EQ(fake->Requests().size(), 7u);
    EXPECT_EQ(fake->Requests()[0]->Body(), R"({"data":{"device":"android"}})");
    // The version is asked for without a session, so the check also works before sign-in.
    EXPECT_FALSE(fake->Requests()[0]->RequestHeader("Authorization"));
    // Only the three replies with a result produce a verdict; the failures and unreadable bodies
    // add none.
    ASSERT_EQ(verdicts.size(), 3u);
    EXPECT_TRUE(verdicts[0].force_update);
    EXPECT_EQ(verdicts[0].server, "1.10.0");
    EXPECT_EQ(verdicts[0].current, "1.4.2");
    ASSERT_GE(data.logged.size(), 2u);
    // rfind with position 0 tests the beginning of the line only, leaving the rest of the message
    // free. The network error is logged first because its case runs first.
    EXPECT_EQ(data.logged[0].rfind("Version Checker Network Error : ", 0), 0u);
    EXPECT_EQ(data.logged[1].rfind("Version Checker Http Error : ", 0), 0u);
}

// The panel object and its content are separate: the first is hidden at the start, and the cases
// then follow the content's own flag.
TEST_F(ServerStatusChecks, TheMaintenancePanelFollowsTheStatusDocument) {
    auto* downloader = world.CreateGameObject("Status")->AddComponent<ServerStatusDownloader>();
    downloader->directory = "http://status.test/";
    downloader->filename = "ServerStatus.json";
    engine::GameObject* panel_object = world.CreateGameObject("Panel");
    auto* panel = panel_object->AddComponent<MaintenancePanel>();
    engine::GameObject* content_object =
        world.CreateGameObject("Content", &panel_object->GetTransform());
    auto* content = content_object->AddComponent<ErrorContent>();
    content->_errorText = content_object->AddComponent<engine::Text>();
    panel->error = content;
    Frames(1);
    EXPECT_FALSE(panel_object->ActiveSelf());  // hidden when the downloader starts

    struct Case {
        FakeReply reply;
        bool shown;
        const char* text;
    };
    const Case cases[] = {
        {FakeReply::Ok(R"({"status":"502","message":"Back at noon."})"), true, "Back at noon."},
        {FakeReply::Ok(R"({"status":"200","message":"ok"})"), false, ""},
        {FakeReply::NetworkError(), true,
         "No Network found \nPlease Check your Internet Connection"},
    };
    for (const Case& c : cases) {
        // Emptied so that a message from the case before cannot satisfy this one.
        content->_errorText->SetText("");
        fake->ReplyToUrl("http://status.test/ServerStatus.json", c.reply);
        // The same downloader is asked again for each case, so the content has to disappear after
        // maintenance as well as appear.
        downloader->InitializeServer();
        Frames(3);
        EXPECT_EQ(content_object->ActiveSelf(), c.shown) << c.text;
        // The text matters only while the content is visible, so the hidden case does not check
        // it.
        if (c.shown) {
            EXPECT_EQ(content->_errorText->GetText(), c.text);
        }
    }
}

TEST_F(ServerStatusChecks, TheServiceCheckReportsMaintenanceAndMissingNetwork) {
    engine::GameObject* maintenance_object = world.CreateGameObject("Maintenance");
    // Starts inactive, so that only the maintenance report can make it visible.
    maintenance_object->SetActive(false);
    auto* maintenance = maintenance_object->AddComponent<ServerMaintenanceError>();
    // The observer has to be registered before the frames run, or the report would go out without
    // reaching it.
    ErrorReceiver::Instance()->_observers.push_back(maintenance);
    // Queued before the component exists, because GoogleServer makes its first check without being
    // called by the test.
    fake->ReplyToUrl("http://status.test/ServerStatus.json",
                     FakeReply::Ok(R"({"status":"502","message":"later"})"));
    auto* server = world.CreateGameObject("Server")->AddComponent<GoogleServer>();
    server->directory = "http://status.test/";
    int failed = 0;
    server->onServerFailed.AddListener([&] { ++failed; });
    Frames(4);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"MAINTENANCE"});
    // The code is the status from the document, not the HTTP status, which was a success.
    EXPECT_EQ(errors->reports[0].code, "502");
    EXPECT_TRUE(maintenance_object->ActiveSelf());

    fake->ReplyToUrl("http://status.test/ServerStatus.json", FakeReply::NetworkError());
    // The second check is started by hand, as the automatic one has already run.
    server->RetrieveData();
    Frames(3);
    // Reports are not cleared in between, so the missing network appears after the maintenance
    // entry.
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"MAINTENANCE", "NO_INTERNET"}));
}

}  // namespace
}  // namespace orvana
