// The headless driver against a small world: input commands, gaze, clicks, dialogs, prefs,
// the time limit and quitting, as seen in the event stream.
#include "app/headless_driver.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/services/services.h"
#include "engine/services/url_opener.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "tests/support/temp_dir.h"

namespace orvana::app {
namespace {

// Counts what the input phase delivers to components.
class InputProbe : public engine::Component {
public:
    // Each reading adds at most one per frame, so a count is the number of frames in which the
    // input phase reported that edge. A press that stayed "down" for two frames would count 2.
    void Update() override {
        const engine::Input& input = GetWorld().GetInput();
        if (input.GetPrimaryDown())
            ++downs;
        if (input.GetPrimaryUp())
            ++ups;
        if (input.GetKeyDown("escape"))
            ++escapes;
        if (input.GetAppButtonDown())
            ++app_buttons;
    }
    int downs = 0, ups = 0, escapes = 0, app_buttons = 0;
};

class HeadlessDriverTest : public ::testing::Test {
protected:
    // The data directory and the preferences are set up through static calls and shared by the
    // process, so each test points them at its own temporary directory and starts without values
    // stored by another test. The probe sits on the object tagged Player, the same object whose
    // view the gaze test reads.
    HeadlessDriverTest() {
        engine::DataDirectory::Configure(root_.Path());
        engine::PlayerPrefs::Open(root_ / "prefs.sqlite");
        player = world.CreateGameObject("Player");
        player->SetTag("Player");
        probe = player->AddComponent<InputProbe>();
    }
    // The body of a destructor runs before the members are destroyed, so the database is closed
    // while root_ still holds its directory.
    ~HeadlessDriverTest() override { engine::PlayerPrefs::Close(); }

    // Runs a script on the fixture's one driver, so a second call in a test continues with the
    // same world, events and frame count. The parse check is an EXPECT because ASSERT cannot
    // return from a function with an int result; a bad script is reported and then still run.
    int Run(const std::string& source, std::optional<double> max_seconds = {}) {
        ParsedScript script = ParseScript(source);
        EXPECT_TRUE(script.Ok()) << script.error;
        return driver.Run(script, max_seconds);
    }

    testsupport::TempDir root_;
    // A fresh dialog service before the driver installs its observer on it.
    bool fresh_dialogs_ = (engine::Services::SetDialog(nullptr), true);
    engine::World world;
    EventStream events{nullptr, EventStream::Format::JsonLines};
    // Members are built in the order of declaration, so world and events must stay above the
    // driver that is given them.
    HeadlessDriver driver{world, events};
    engine::GameObject* player = nullptr;
    InputProbe* probe = nullptr;
};

TEST_F(HeadlessDriverTest, TapKeyAndAppButtonReachTheFrameOnce) {
    // The closing frames give the probe further updates, in which a key left down or an edge
    // delivered twice would push a count past its expected value.
    EXPECT_EQ(Run("tap\nkey escape\napp-button\napp-button\nframes 2\n"), kExitDone);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(probe->escapes, 1);
    EXPECT_EQ(probe->app_buttons, 2) << "released between presses";
}

// The player stays where it was created, so the wanted direction is (3, 4, 5) scaled to length 1.
// The dot product of two unit vectors is 1 when they agree; a tolerance of 1e-5 admits an angle of
// about 0.26 degrees.
TEST_F(HeadlessDriverTest, GazeTurnsTheViewThroughTheTargetCentre) {
    engine::GameObject* target = world.CreateGameObject("Globe");
    target->GetTransform().SetPosition({3, 4, 5});
    ASSERT_EQ(Run("gaze object:Globe\n"), kExitDone);
    engine::Vector3 ray = player->GetTransform().Forward();
    EXPECT_NEAR(glm::dot(ray, glm::normalize(engine::Vector3{3, 4, 5})), 1, 1e-5);
    ASSERT_EQ(Run("gaze sky\n"), kExitDone);
    EXPECT_NEAR(player->GetTransform().Forward().y, 1, 1e-5);
    // A target that does not exist ends the run with a failed expectation instead of leaving the
    // view where it was, and the reason is kept in FailureMessage.
    EXPECT_EQ(Run("gaze object:Nothing\n"), kExitExpectationFailed);
    EXPECT_NE(driver.FailureMessage().find("no gaze target"), std::string::npos);
}

TEST_F(HeadlessDriverTest, ClickPressesWhereTheButtonIsDrawnOrSaysWhyItCannot) {
    // An overlay with a 200 x 100 button in the middle of the reference screen.
    world.GetInput().SetScreenSize(1280, 720);
    world.CreateGameObject("Pointer")->AddComponent<engine::PointerInput>();
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::GameObject* ok = world.CreateGameObject("Ok", &canvas->GetTransform());
    auto* rect = ok->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {200, 100};
    int clicks = 0;
    auto* button = ok->AddComponent<engine::Button>();
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(Run("click Canvas/Ok\nclick Ok\n"), kExitDone);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(probe->downs, 2) << "pressed with the primary action, as a finger would";

    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        const char* why;
    };
    engine::GameObject* cover = world.CreateGameObject("Cover", &canvas->GetTransform());
    cover->AddComponent<engine::RectTransform>()->sizeDelta = {400, 200};
    cover->SetActive(false);
    const Case cases[] = {
        {"inactive", [&] { ok->SetActive(false); }, [&] { ok->SetActive(true); },
         "no active button"},
        {"faded out", [&] { canvas->AddComponent<engine::CanvasGroup>()->alpha = 0; },
         [&] { world.Destroy(canvas->GetComponent<engine::CanvasGroup>()); }, "is hidden"},
        {"under a panel",
         [&] {
             cover->SetActive(true);
             cover->AddComponent<engine::Image>();
         },
         [&] {
             cover->SetActive(false);
             world.Destroy(cover->GetComponent<engine::Image>());
         },
         "is covered by 'Cover'"},
        {"off screen",
         [&] {
             rect->anchoredPosition = {900, 0};
         },
         [&] {
             rect->anchoredPosition = {0, 0};
         },
         "is off screen"},
        {"too small",
         [&] {
             rect->sizeDelta = {200, 0.5f};
         },
         [&] {
             rect->sizeDelta = {200, 100};
         },
         "is too small to hit"},
        {"disabled", [&] { button->interactable = false; }, [&] { button->interactable = true; },
         "is disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(Run("click Ok\n"), kExitExpectationFailed);
        EXPECT_NE(driver.FailureMessage().find(c.why), std::string::npos)
            << driver.FailureMessage();
        c.undo();
        world.Step();
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Run("click Canvas/Missing\n"), kExitExpectationFailed);
}

TEST_F(HeadlessDriverTest, DialogPressIsReportedAndAMissingButtonFails) {
    // Starts at -1 because the callback receives the button's index and 0 is a real answer, the
    // one for Okay.
    int pressed = -1;
    engine::Services::Dialog().Show("Go to the gallery?", {"Okay"}, [&](int i) { pressed = i; });
    EXPECT_EQ(Run("until dialog \"Go to the gallery?\"\npress Okay\nexpect dialog-press Okay\n"),
              kExitDone);
    EXPECT_EQ(pressed, 0);
    // The dialog was shown before the script ran, yet it is the first event: the driver observes
    // the service from its construction, not from the start of Run.
    EXPECT_NE(events.Lines()[0].find(R"("buttons":["Okay"])"), std::string::npos);
    EXPECT_EQ(Run("press Okay\n"), kExitExpectationFailed) << "no dialog is open any more";
}

TEST_F(HeadlessDriverTest, PrefsAreWrittenReadAndCredentialsRedacted) {
    EXPECT_EQ(Run("pref set CurrentSceneName \"Sistem Tata Surya\"\npref int IsLoggedIn 1\n"
                  "pref set JWTToken abc.def.ghi\npref get CurrentSceneName\npref get IsLoggedIn\n"
                  "pref get JWTToken\npref delete IsLoggedIn\npref get IsLoggedIn\n"),
              kExitDone);
    const auto& lines = events.Lines();
    // Eight commands give four lines, since the four "pref get" commands report and the set, int
    // and delete commands stay silent. The ASSERT also guards the indexing below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(R"("value":"Sistem Tata Surya")"), std::string::npos);
    // A preference stored as an integer is reported as the string "1".
    EXPECT_NE(lines[1].find(R"("value":"1")"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("value":"<redacted>")"), std::string::npos);
    EXPECT_EQ(lines[2].find("abc.def"), std::string::npos);
    // A deleted key reads as null, which keeps it apart from a key that holds an empty text.
    EXPECT_NE(lines[3].find(R"("value":null)"), std::string::npos);
}

// Whatever an event carries, an address's password and the registered secrets read <redacted>.
TEST_F(HeadlessDriverTest, NoEventShowsTheCredentialsOfAnAddress) {
    auto* video = world.CreateGameObject("Video360")->AddComponent<engine::VideoPlayer>();
    video->url = "http://student:secretpw@media.test/clip.mp4";
    ASSERT_EQ(Run("dump Video360\n"), kExitDone);
    ASSERT_EQ(events.Lines().size(), 1u);
    const std::string& dump = events.Lines()[0];
    EXPECT_NE(dump.find(R"("url":"http://<redacted>@media.test/clip.mp4")"), std::string::npos)
        << dump;
    events.Emit({{"type", "note"}, {"nested", {{"deep", {"https://a:b-secret@x.test/"}}}}});
    EXPECT_EQ(events.Lines()[1].find("b-secret"), std::string::npos) << events.Lines()[1];
}

TEST_F(HeadlessDriverTest, TimeLimitQuitAndUntilTimeout) {
    // The script asks for 1000 frames, but at 60 frames per second the limit of 1.0 s is reached
    // after 60.
    EXPECT_EQ(Run("frames 1000\n", 1.0), kExitTimeLimit);
    EXPECT_EQ(driver.FramesRun(), 60);

    // A new driver on the same world and events counts its own frames from zero. Its wait of 0.5 s
    // lasts 30 frames, and running out of it is a failed expectation, not the time limit's exit
    // code.
    HeadlessDriver second(world, events);
    EXPECT_EQ(second.Run(ParseScript("until screen Nowhere within 0.5\n"), {}),
              kExitExpectationFailed);
    EXPECT_EQ(second.FramesRun(), 30);

    HeadlessDriver third(world, events);
    EXPECT_EQ(third.Run(ParseScript("quit\nframes 10\n"), {}), kExitDone);
    // Quit ends the script at once, so the ten frames after it are not run.
    EXPECT_EQ(third.FramesRun(), 0);
    // Find returns the index of an event or -1, and an empty text matches on the type alone.
    EXPECT_GE(events.Find("quit", ""), 0);
}

// Work a quit waits for, as the visit's statistics post is: it holds the quit for a number of
// frames, or for good when that is negative.
class QuitWork : public engine::Component {
public:
    void OnApplicationQuit() override { StartTask(Work()); }
    engine::Task Work() {
        const engine::World::QuitHold hold = GetWorld().HoldQuit();
        for (int i = 0; i != frames; ++i)
            co_await engine::NextFrame{};
        done = true;
    }
    int frames = 0;
    bool done = false;
};

TEST_F(HeadlessDriverTest, AQuitRunsFramesForTheWorkItWaitsForWithinABound) {
    auto* work = player->AddComponent<QuitWork>();
    work->frames = 30;
    EXPECT_EQ(Run("frames 2\nquit\nframes 100\n"), kExitDone);
    EXPECT_TRUE(work->done);
    EXPECT_EQ(driver.FramesRun(), 2 + 30);
    EXPECT_EQ(events.Find("quit", ""), static_cast<long long>(events.Count()) - 1)
        << "quit is the last event";
}

TEST_F(HeadlessDriverTest, AQuitFromInsideTheViewerWaitsThreeSecondsAtMost) {
    // The window's close button asks for the quit before a frame, as this hook does.
    player->AddComponent<QuitWork>()->frames = -1;
    driver.SetFrameHooks(
        [this] {
            if (driver.FramesRun() == 5)
                world.Quit();
        },
        {});
    EXPECT_EQ(Run("frames 1000\n"), kExitDone);
    EXPECT_EQ(driver.FramesRun(), 6 + 3 * 60);
}

}  // namespace
}  // namespace orvana::app

namespace orvana::app {
namespace {

// Without a sign-in page the browser's part has nothing to answer; other opened addresses are
// reported with their sign-in secrets redacted.
TEST_F(HeadlessDriverTest, SignInNeedsAnOpenedPageAndOpenedAddressesAreRedacted) {
    engine::Services::Opener().Open("https://example.org/done?code=secret-code&state=s&x=1");
    EXPECT_EQ(Run("signin budi-santoso\n"), kExitExpectationFailed);
    EXPECT_NE(driver.FailureMessage().find("the viewer opened no sign-in page"), std::string::npos);
    // Stops the test here if nothing was reported, because the next check reads the first line.
    ASSERT_FALSE(events.Lines().empty());
    EXPECT_NE(events.Lines()[0].find(
                  R"("url":"https://example.org/done?code=<redacted>&state=<redacted>&x=1")"),
              std::string::npos)
        << events.Lines()[0];
}

}  // namespace
}  // namespace orvana::app
