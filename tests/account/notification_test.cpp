// Notifications: reading a push message, the saved queue (after every change, so a kill loses
// nothing), the panel shown one notification at a time, and what its buttons may do.
#include <gtest/gtest.h>

#include "engine/account/push_messaging.h"
#include "engine/net/http_transport.h"
#include "engine/services/url_opener.h"
#include "engine/storage/data_directory.h"
#include "src/account/in_app_notification_ui.h"
#include "src/account/notification_receiver.h"
#include "src/records/binary_save_handler.h"
#include "src/screens/account_screens.h"
#include "tests/account/account_fixture.h"

namespace orvana {
namespace {

using NotificationPanel = testing::AccountTest;

// Follows a push message from its key and value pairs to a notification, through the receiver's
// saved queue, to the panel and its buttons. The Notifications fixture installs its own push
// client and URL opener, records each title announced by the notification event and reads the
// queue back from its file, so that memory, disk and screen can be checked apart. Most tests raise
// MessageReceived directly; the late-answer test feeds a long-poll channel through a fake
// transport instead.
TEST(PushMessage, BecomesANotification) {
    auto read = [](engine::PushData data) { return InAppNotification::FromMessage(data); };
    auto full = read({{"NotifTitle_New lesson", "Line one\\nLine two"},
                      {"Button_Install#Playstore", "OpenURL_market://details?id=x"},
                      {"Button_Go#Primary", "OpenScene_Gallery"},
                      {"Button_Later#Other", "Dismiss_now"},
                      {"Unrelated", "ignored"}});
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Title, "New lesson");
    EXPECT_EQ(full->Body, "Line one\nLine two");
    ASSERT_EQ(full->ContentButtons.size(), 3u);
    const auto& install = full->ContentButtons[0];
    EXPECT_EQ(install.ButtonName, "Install");
    EXPECT_EQ(install.ButtonType, "Playstore");
    EXPECT_EQ(install.Action(), ContentButtonAction::OpenURL);
    EXPECT_EQ(install.ButtonAdditionalParameter, "market://details?id=x");
    EXPECT_EQ(full->ContentButtons[1].Action(), ContentButtonAction::OpenScene);
    EXPECT_EQ(full->ContentButtons[2].Action(), ContentButtonAction::CloseNotification);

    auto empty = read({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, InAppNotification{});
    auto last_title = read({{"NotifTitle_A", "a"}, {"NotifTitle_Button#B", "b"}});
    ASSERT_TRUE(last_title);
    EXPECT_EQ(last_title->Title, "Button#B");  // a title key is never a button
    EXPECT_TRUE(last_title->ContentButtons.empty());
    EXPECT_FALSE(read({{"Button_NoHash", "OpenURL_x"}}));
    EXPECT_FALSE(read({{"Button_Ok#Primary", "NoUnderscore"}}));
}

// The size limit and the shape of a payload are both checked by ReadPayload, which reports its
// reason through the second argument.
TEST(PushMessage, PayloadsOverFourKilobytesAreDropped) {
    std::string why;
    EXPECT_TRUE(engine::LongPollPushClient::ReadPayload(R"({"a":"b"})", &why));
    // The value alone is exactly 4096 bytes; the key and the JSON around it make the whole text
    // 4104, which is over the limit.
    EXPECT_FALSE(engine::LongPollPushClient::ReadPayload(
        R"({"k":")" + std::string(4096, 'x') + R"("})", &why));
    EXPECT_EQ(why, "data larger than 4096 bytes");
    // Small enough, but refused all the same: the value is a number, not a string.
    EXPECT_FALSE(engine::LongPollPushClient::ReadPayload(R"({"k":1})", &why));
}

// Shared set-up for the queue and panel tests. The raw pointers only observe; the services own the
// push client and the opener.
struct Notifications : testing::AccountTest {
    engine::PushMessaging* push = nullptr;
    engine::HeadlessUrlOpener* opener = nullptr;
    std::vector<std::string> shown;
    engine::ListenerId listener = 0;

    void SetUp() override {
        AccountTest::SetUp();
        auto client = std::make_unique<engine::PushMessaging>();
        // The pointer is taken before ownership moves to the services, because the unique_ptr is
        // empty afterwards.
        push = client.get();
        engine::Services::SetPush(std::move(client));
        auto url_opener = std::make_unique<engine::HeadlessUrlOpener>();
        opener = url_opener.get();
        engine::Services::SetOpener(std::move(url_opener));
        RegisterAccountScreens(world);
        // Only titles are recorded; the order in shown is the order in which notifications were
        // announced, not the order in which they arrived.
        listener = AccountEvents::Notification().AddListener(
            [this](const std::string& title, const std::vector<std::string>&) {
                shown.push_back(title);
            });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be removed before the fixture is gone;
        // otherwise a later notification would write into a dead object.
        AccountEvents::Notification().RemoveListener(listener);
        engine::Services::SetPush(nullptr);
        engine::Services::SetOpener(nullptr);
        AccountTest::TearDown();
    }
    // Delivers a message as the push client would, with the title pair put in front of the
    // buttons. The body is the same in each message, since these tests tell notifications apart by
    // title.
    void Send(const std::string& title, engine::PushData buttons) {
        buttons.insert(buttons.begin(), {"NotifTitle_" + title, "body"});
        push->MessageReceived.Invoke(buttons);
    }
    // Reads the file with a fresh handler instead of asking the receiver, so it proves what was
    // written to disk. A file that does not load gives an empty list, just as an empty queue does.
    std::vector<std::string> SavedTitles() const {
        auto saved = BinarySaveHandler<NotificationData>().LoadData(
            engine::DataDirectory::PersistentDataPath(), NotificationReceiver::kFileName);
        std::vector<std::string> titles;
        // Both branches yield a temporary vector, a copy of the saved list or an empty one, and
        // the loop keeps it alive until it ends.
        for (const auto& n : saved ? saved->Notifications : std::vector<InAppNotification>{})
            titles.push_back(n.Title);
        return titles;
    }
    // Finds a button through its action component by the label from the message key. The first
    // match is returned, or null when no button carries the label.
    engine::Button* ButtonLabelled(const std::string& label) {
        for (auto* action : world.FindObjectsOfType<InAppNotificationButtonAction>()) {
            if (action->ContentButton().ButtonName == label)
                return action->notificationButton.Get();
        }
        return nullptr;
    }
};

TEST_F(Notifications, TheQueueIsSavedOnEveryChangeSoAKillLosesNothing) {
    NotificationReceiver::Instance()->StartReceiver();
    Send("First", {});
    Send("Second", {});
    // No pause or quit happened: the file already holds both.
    EXPECT_EQ(SavedTitles(), (std::vector<std::string>{"First", "Second"}));
    NotificationReceiver::Instance()->DequeueNotification();
    // The oldest notification leaves first, and the file follows the removal without a pause or
    // quit.
    EXPECT_EQ(SavedTitles(), std::vector<std::string>{"Second"});
    NotificationReceiver::Instance()->DequeueNotification();
    NotificationReceiver::Instance()->DequeueNotification();  // empty: logged, nothing else
    EXPECT_TRUE(SavedTitles().empty());
    EXPECT_EQ(data.logged.back(), "Error Message : Queue empty.Stack Trace : ");
}

TEST_F(Notifications, AFullQueueDropsNewMessagesWithALogLine) {
    NotificationReceiver* receiver = NotificationReceiver::Instance();
    receiver->StartReceiver();
    // The bound is inclusive, so one message more than the limit is sent. With a limit of 3, N0 to
    // N2 would fit and N3 would be dropped.
    for (std::size_t i = 0; i <= NotificationReceiver::kMaxQueuedNotifications; ++i)
        Send("N" + std::to_string(i), {});
    EXPECT_EQ(receiver->NotificationCount(), NotificationReceiver::kMaxQueuedNotifications);
    // The last saved title is the last one that fitted: the new message is dropped, not the
    // oldest.
    EXPECT_EQ(SavedTitles().back(),
              "N" + std::to_string(NotificationReceiver::kMaxQueuedNotifications - 1));
    EXPECT_EQ(data.logged.back(), "Error Message : Queue full.Stack Trace : ");
}

TEST_F(Notifications, AnUnreadQueueComesBackAfterARestart) {
    {
        // This world is destroyed at the closing brace, which ends the first run.
        engine::World run;
        NotificationReceiver::Instance()->StartReceiver();
        Send("First", {});
        Send("Second", {});
    }
    // The next run, on the same data folder and offline: the saved queue is all there is, and
    // the push channel is not opened.
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    auto channel = std::make_unique<engine::LongPollPushClient>([] { return "http://push.test/"; });
    // Moving the unique_ptr does not move the channel itself, so this reference stays valid after
    // the services take it over.
    const engine::LongPollPushClient& offline_channel = *channel;
    engine::Services::SetPush(std::move(channel));
    engine::World restarted;
    NotificationReceiver* receiver = NotificationReceiver::Instance();
    receiver->StartReceiver();
    EXPECT_FALSE(offline_channel.Started());
    ASSERT_EQ(receiver->NotificationCount(), 2u);
    EXPECT_EQ(receiver->PeekNotification()->Title, "First");
    // Pausing after a restart must leave the restored queue in the file, complete and in order.
    receiver->OnApplicationPause(true);
    EXPECT_EQ(SavedTitles(), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(Notifications, AStoredObjectOfAnotherShapeReadsAsNoQueue) {
    // Saves a list of strings under the queue's own file name, so the file exists and is well
    // formed but holds another type.
    BinarySaveHandler<std::vector<std::string>>().SaveData(
        engine::DataDirectory::PersistentDataPath(), NotificationReceiver::kFileName, {"x"});
    NotificationReceiver::Instance()->StartReceiver();
    EXPECT_EQ(NotificationReceiver::Instance()->NotificationCount(), 0u);
    // Stops here when nothing was logged, since back() on an empty vector is undefined.
    ASSERT_FALSE(data.logged.empty());
    EXPECT_NE(data.logged.back().find("Load Error : "), std::string::npos);
}

TEST_F(Notifications, ThePanelShowsOneAtATimeAndItsButtonsActSafely) {
    // StartReceiver is not called in this test; loading the screen has to get the queue going.
    world.LoadScene("Dashboard");
    Frames(3);
    // One button for each case: a web address, a script address, a store address, a screen that
    // does not exist and a plain close.
    Send("First", {{"Button_Site#Primary", "OpenURL_https://example.org/"},
                   {"Button_Script#Secondary", "OpenURL_javascript:alert(1)"},
                   {"Button_Store#Playstore", "OpenURL_market://details?id=x"},
                   {"Button_Nowhere#Primary", "OpenScene_NoSuchScreen"},
                   {"Button_Close#Secondary", "CloseNotification_"}});
    Send("Second", {{"Button_Close#Secondary", "CloseNotification_"}});
    Frames(1);
    // The second message waits behind the panel that is up.
    EXPECT_EQ(shown, std::vector<std::string>{"First"});

    // Opening an address keeps the notification queued; others are refused and logged.
    for (const char* label : {"Site", "Script", "Store", "Nowhere"}) {
        // An assertion rather than an expectation, because the next line dereferences the button.
        ASSERT_TRUE(ButtonLabelled(label)) << label;
        ButtonLabelled(label)->Click();
    }
    Frames(1);
    // The https and market addresses reach the opener in click order; the javascript one does not.
    EXPECT_EQ(opener->Opened(),
              (std::vector<std::string>{"https://example.org/", "market://details?id=x"}));
    EXPECT_EQ(world.ActiveScreen(), "Dashboard");
    // None of the four clicks removed anything: both notifications are still queued.
    EXPECT_EQ(NotificationReceiver::Instance()->NotificationCount(), 2u);
    ASSERT_GE(data.logged.size(), 2u);
    // Searching with rfind from position 0 tests for a prefix. Two clicks were refused, so the
    // script address left the line before last and the unknown screen the last.
    EXPECT_EQ(data.logged[data.logged.size() - 2].rfind("Notification button ignored", 0), 0u);
    EXPECT_EQ(data.logged.back(), "Notification button ignored: no screen NoSuchScreen");

    // Emptied so that the next check sees only what is announced after the close.
    shown.clear();
    ButtonLabelled("Close")->Click();
    Frames(2);
    EXPECT_EQ(NotificationReceiver::Instance()->NotificationCount(), 1u);
    EXPECT_EQ(shown, std::vector<std::string>{"Second"});  // the next one at once
    ButtonLabelled("Close")->Click();
    Frames(2);
    EXPECT_EQ(NotificationReceiver::Instance()->NotificationCount(), 0u);
    EXPECT_TRUE(SavedTitles().empty());
}

TEST_F(Notifications, OnOtherScreensMessagesOnlyQueue) {
    world.LoadScene("Gallery");
    Frames(3);
    Send("Queued", {});
    Frames(1);
    // The gallery was already open when the message came, so it is counted in the queue but not
    // announced.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(NotificationReceiver::Instance()->NotificationCount(), 1u);
    // The next gallery opening shows it.
    world.LoadScene("Gallery");
    Frames(3);
    EXPECT_EQ(shown, std::vector<std::string>{"Queued"});
}

// A transport whose replies take real time: they come on only in polls that wait for the network,
// as a headless frame waits only while a request it should wait for is in flight.
class RealTimeTransport : public engine::HttpTransport {
public:
    void Start(std::shared_ptr<engine::HttpRequest> request) override {
        replies.Start(std::move(request));
    }
    void Cancel(engine::HttpRequest& request) override { replies.Cancel(request); }
    void Poll(double max_wait_seconds) override {
        // A poll without a wait is dropped whole, so it uses up none of the delay given to
        // DelayPolls.
        if (max_wait_seconds > 0)
            replies.Poll(max_wait_seconds);
    }
    // Requests held back still count as active, so a caller can tell that there is something to
    // wait for.
    int ActiveCount() const override { return replies.ActiveCount(); }

    engine::FakeTransport replies;
};

// The first start of the sign-in screen, the push channel holding a message sent before it, on the
// application's network phase; the parameter is how many waited polls the channel's answer takes.
struct MessageBeforeTheStart : Notifications, ::testing::WithParamInterface<int> {
    void SetUp() override {
        Notifications::SetUp();
        // Replaces the plain client installed by the base set-up; push is pointed at the new one
        // as well.
        auto client =
            std::make_unique<engine::LongPollPushClient>([] { return "http://push.test/"; });
        push = client.get();
        engine::Services::SetPush(std::move(client));
        auto transport = std::make_unique<RealTimeTransport>();
        // Replies are scripted on the inner fake, whose address stays good after the transport is
        // handed over.
        fake = &transport->replies;
        engine::Http::SetTransport(std::move(transport));
        world.SetNetworkPhase(
            [this] { engine::Services::PollNetwork(1.0 / 60, world.GetClock().UnscaledTime()); });
    }
};

TEST_P(MessageBeforeTheStart, ShowsHoweverLateTheChannelAnswers) {
    auto url_has = [](std::string part) {
        // The text is captured by value, because the predicate is used long after this call has
        // returned.
        return [part](const engine::HttpRequest& r) { return r.Url().find(part) != r.Url().npos; };
    };
    // The status checks answer in the second poll, the version check in the third.
    fake->ReplyWhen(url_has("ServerStatus.json"),
                    engine::FakeReply::Ok(R"({"status":"200"})").DelayPolls(1), 2);
    fake->ReplyWhen(url_has("getViewerVersion"),
                    engine::FakeReply::Ok(R"({"result":{"version":"0.0.1"}})").DelayPolls(2));
    // The channel's one message, answered after as many further polls as the parameter says, so it
    // comes before or after the other start-up replies.
    fake->ReplyWhen(url_has("push.test/poll"),
                    engine::FakeReply::Ok(R"({"stream":"s","messages":[{"seq":1,"data":{)"
                                          R"("NotifTitle_New lesson":"ready",)"
                                          R"("Button_Close#Secondary":"CloseNotification_"}}]})")
                        .DelayPolls(GetParam()));
    // Later polls of the channel stay open: 1 << 20 is 1048576 polls, far more than this test
    // runs.
    fake->ReplyWhen(url_has("push.test/poll"), engine::FakeReply::Ok("{}").DelayPolls(1 << 20),
                    engine::FakeTransport::kAlways);
    // Matches every request, so it has to come after the specific rules and takes what they leave.
    fake->ReplyWhen([](const engine::HttpRequest&) { return true; }, engine::FakeReply::Ok("{}"),
                    engine::FakeTransport::kAlways);
    world.LoadScene("Dashboard");
    Seconds(20);
    // Comparing the whole list catches a message shown twice as well as one that was lost.
    EXPECT_EQ(shown, std::vector<std::string>{"New lesson"});
}

// With the status replies, and after every other request has ended.
INSTANTIATE_TEST_SUITE_P(ChannelAnswers, MessageBeforeTheStart, ::testing::Values(1, 4));

TEST_F(NotificationPanel, GrowsToItsHeight) {
    engine::GameObject* panel = world.CreateGameObject("Panel");
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {600, 300};
    auto* tween = panel->AddComponent<InAppNotificationTween>();
    tween->rectTransform = rect;
    tween->contentSizeFitter = panel->AddComponent<engine::ContentSizeFitter>();
    tween->lerpSpeed = 2;  // half a second
    Frames(1);
    tween->TweenUI();
    // The tween starts from zero at once, before any frame has passed, and the fitter is switched
    // off so that it does not set the height meanwhile.
    EXPECT_FLOAT_EQ(rect->Height(), 0);
    EXPECT_FALSE(tween->contentSizeFitter->Enabled());
    Frames(15);
    // At 60 frames per second, 15 frames are a quarter of a second; times the speed of 2 that is
    // half the way, 150 of 300.
    EXPECT_NEAR(rect->Height(), 150, 1);
    Frames(20);
    // After 35 frames, past the 30 needed, the height rests at exactly its goal and has not
    // overshot.
    EXPECT_FLOAT_EQ(rect->Height(), 300);
    EXPECT_TRUE(tween->contentSizeFitter->Enabled());
    EXPECT_FALSE(tween->Running());
}

}  // namespace
}  // namespace orvana
