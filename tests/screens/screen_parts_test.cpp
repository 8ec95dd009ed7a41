// The parts the screens compose: the error receiver with a panel an observer shows, the app
// shell whose app button quits there, and the diagnostics that work hidden until asked for.
#include "src/screens/screen_parts.h"

#include <gtest/gtest.h>

#include "engine/ui/shown_ui.h"
#include "src/app_shell/error_receiver.h"
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/log_mirror.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

// Shows its panel for one status, as the screens' observers do.
class StatusObserver : public ErrorObserver {
public:
    // Filled in by the test after composition; ObserveError uses it without a null check, so it
    // must be set before a NO_INTERNET error is sent.
    engine::Handle<ErrorContent> content;
    void ObserveError(const ErrorModel& model) override {
        // A model with another status leaves the panel as it was.
        if (model.status == "NO_INTERNET")
            content->Enable(model.message);
    }
};

// Members are built in this order and destroyed in reverse, so the world is gone before the
// environment it runs in.
struct ScreenPartsTest : ::testing::Test {
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
};

TEST_F(ScreenPartsTest, AReportReachesThePanelThroughTheComposedReceiver) {
    world.RegisterScreen("Gallery", [](engine::World& w) {
        ComposeAppShell(w, NativeBackButton::Action::EXIT_APPLICATION);
        ErrorReceiver* receiver = ComposeErrorReceiver(w);
        ErrorContent* panel = ComposeErrorContent(w, "Network Error Panel");
        auto* observer = w.CreateGameObject("Observers")->AddComponent<StatusObserver>();
        observer->content = panel;
        // The receiver is wired by hand here: Notify further down reaches the panel through this
        // list entry and the observer's content handle.
        receiver->_observers.emplace_back(observer);
    });
    world.LoadScene("Gallery");
    world.StepFrames(2);

    // Find passes over the hidden panel, so null here and a result after Notify together prove
    // that the report switched it on.
    EXPECT_EQ(world.Find("Network Error Panel"), nullptr) << "the panel starts hidden";
    ASSERT_NE(ErrorReceiver::Instance(), nullptr);
    ErrorModel model;
    model.code = "0";
    model.status = "NO_INTERNET";
    model.message = "No Internet Connection";
    ErrorReceiver::Instance()->Notify(model);
    engine::GameObject* panel = world.Find("Network Error Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComponentInChildren<engine::Text>()->GetText(), "No Internet Connection");

    world.GetInput().SetAppButtonPressed(true);
    world.Step();
    EXPECT_TRUE(world.QuitRequested()) << "the gallery's app button quits";
}

// Every shown element with a text: what a person could read on the screen.
std::vector<std::string> ShownTexts(const engine::World& world) {
    // Collects object names, not the contents of the texts, so callers look for an entry such as
    // Log Mirror.
    std::vector<std::string> names;
    engine::ForEachShownElement(world, 1280, 720, [&](const engine::ShownElement& element) {
        if (element.object->GetComponent<engine::Text>())
            names.push_back(element.object->Name());
    });
    return names;
}

TEST_F(ScreenPartsTest, DiagnosticsWorkHiddenUntilTheSettingOrF3ShowsThem) {
    // Each screen composes diagnostics of its own, so what F3 chose must outlast the objects that
    // were there when it was pressed.
    for (const char* screen : {"First", "Second"}) {
        world.RegisterScreen(screen, [](engine::World& w) { ComposeDiagnostics(w); });
    }
    // The message logged below reaches the mirror through this sink; the inner one given to it
    // discards what it gets.
    engine::Log::SetSink(DebugBuild::EngineLogSink([](engine::LogLevel, std::string_view) {}));
    world.LoadScene("First");
    world.StepFrames(2);
    engine::Log::Info("Calm was loaded successfully in 0.054 seconds");
    auto* mirror = world.Find("Log Mirror")->GetComponent<engine::Text>();
    EXPECT_NE(mirror->GetText().find("Calm was loaded"), std::string::npos)
        << "the hidden mirror keeps mirroring";
    EXPECT_TRUE(ShownTexts(world).empty()) << "nothing of the diagnostics is drawn";

    world.GetInput().PressKey("f3");
    world.Step();
    const auto shown = ShownTexts(world);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Log Mirror"), shown.end());
    world.LoadScene("Second");
    world.StepFrames(2);
    EXPECT_FALSE(ShownTexts(world).empty()) << "F3's choice holds for the run";
    world.GetInput().PressKey("f3");
    world.Step();
    EXPECT_TRUE(ShownTexts(world).empty()) << "F3 again hides them";
    // The sink belongs to the whole process, so it is cleared for the tests that follow.
    engine::Log::SetSink({});
}

TEST_F(ScreenPartsTest, TheSettingShowsTheDiagnosticsFromTheStart) {
    ASSERT_TRUE(ViewerSettings::Set("showDiagnostics", "true"));
    world.RegisterScreen("First", [](engine::World& w) { ComposeDiagnostics(w); });
    world.LoadScene("First");
    world.StepFrames(2);
    // The setting is process-wide, so it is cleared for later tests; the diagnostics have already
    // taken it up in the frames above and stay shown.
    ViewerSettings::Reset();
    EXPECT_FALSE(ShownTexts(world).empty());
}

}  // namespace
}  // namespace orvana
