// The native dialog: captions in order, and a press that arrives on another thread runs its
// option's action once, from the frame loop.
#include "src/app_shell/native_dialog.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/services/services.h"
#include "src/app_shell/execute_on_main_thread.h"

namespace orvana {
namespace {

class AndroidDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto service = std::make_unique<engine::HeadlessDialogService>();
        dialogs = service.get();
        engine::Services::SetDialog(std::move(service));
        for (const char* name : {"First", "Second"}) {
            world.RegisterScreen(name, [](engine::World& w) {
                w.CreateGameObject("Queue")->AddComponent<ExecuteOnMainThread>();
                w.CreateGameObject("AndroidDialog")->AddComponent<AndroidDialog>();
            });
        }
        world.LoadScene("First");
        world.Step();
    }
    void TearDown() override { engine::Services::SetDialog(nullptr); }

    engine::World world;
    engine::HeadlessDialogService* dialogs = nullptr;
};

TEST_F(AndroidDialogTest, PressDuringAScreenChangeRunsTheActionOnceOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> runs;
    world.LoadScene("Second");  // switches at the end of the next frame
    AndroidDialog::Instance()->ShowDialog(
        "Leave the scene?",
        AndroidDialog::Option{"Okay", [&] { runs.push_back(std::this_thread::get_id()); }});

    // The device delivers the click on its own UI thread.
    std::thread ui([&] { EXPECT_TRUE(dialogs->Press("Okay")); });
    ui.join();
    EXPECT_TRUE(runs.empty()) << "not run on the pressing thread";

    world.Step();  // the queue drains, then the screen switches
    world.Step();
    world.Step();
    EXPECT_EQ(world.ActiveScreen(), "Second");
    EXPECT_EQ(runs, std::vector<std::thread::id>{mainThread});
    EXPECT_EQ(world.FindObjectsOfType<AndroidDialog>().size(), 1u)
        << "the dialog survives the change and the new screen's copy removes itself";
}

TEST_F(AndroidDialogTest, EachButtonRunsItsOwnOption) {
    std::vector<std::string> ran;
    auto show = [&] {
        AndroidDialog::Show("Quit?", AndroidDialog::Option{"Yes", [&] { ran.push_back("yes"); }},
                            AndroidDialog::Option{"No", [&] { ran.push_back("no"); }});
    };
    show();
    ASSERT_NE(dialogs->Current(), nullptr);
    EXPECT_EQ(dialogs->Current()->message, "Quit?");
    EXPECT_EQ(dialogs->Current()->buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_TRUE(dialogs->Press("No"));
    world.Step();
    show();
    EXPECT_TRUE(dialogs->Press("Yes"));
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"no", "yes"}));
    EXPECT_FALSE(dialogs->IsOpen());
}

}  // namespace
}  // namespace orvana
