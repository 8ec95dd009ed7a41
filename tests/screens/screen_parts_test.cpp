// The parts the browsing and sign-in screens compose: the error receiver with a panel an
// observer shows, and the app shell whose app button quits there.
#include "src/screens/screen_parts.h"

#include <gtest/gtest.h>

#include "src/app_shell/error_receiver.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

// Shows its panel for one status, as the screens' observers do.
class StatusObserver : public ErrorObserver {
public:
    engine::Handle<ErrorContent> content;
    void ObserveError(const ErrorModel& model) override {
        if (model.status == "NO_INTERNET")
            content->Enable(model.message);
    }
};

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
        receiver->_observers.emplace_back(observer);
    });
    world.LoadScene("Gallery");
    world.StepFrames(2);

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

}  // namespace
}  // namespace orvana
