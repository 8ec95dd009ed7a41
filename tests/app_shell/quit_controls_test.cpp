// The quit controls: the back key, the headset app button and the ground menu's quit item.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/app_shell/exit_application_menu_item.h"
#include "src/app_shell/native_back_button.h"
#include "src/app_shell/orvana_quit.h"

namespace orvana {
namespace {

// Counts OnApplicationQuit, to show that quitting goes through the world.
class QuitWitness : public engine::Component {
public:
    int quits = 0;
    void OnApplicationQuit() override { ++quits; }
};

// The members are built in this order: witness is created inside world, so world has to be
// declared before it.
struct QuitControlsTest : ::testing::Test {
    engine::World world;
    QuitWitness* witness = world.CreateGameObject("Witness")->AddComponent<QuitWitness>();
    bool gallery_opened = false;

    void SetUp() override {
        // The Gallery switch destroys objects that are not marked to survive. Without this line
        // the headset test would read quits through a dangling pointer after the switch.
        witness->GetGameObject().SetSurvivesScreenChanges(true);
        // The builder only sets a flag and creates nothing, so a test that needs a button on the
        // Gallery screen adds it by hand.
        world.RegisterScreen("Gallery", [this](engine::World&) { gallery_opened = true; });
    }
};

TEST_F(QuitControlsTest, TheBackKeyQuitsAndOtherKeysDoNot) {
    world.CreateGameObject("Quit")->AddComponent<OrvanaQuit>();
    world.GetInput().PressKey("space");
    world.Step();
    EXPECT_FALSE(world.QuitRequested());
    world.GetInput().PressKey("escape");
    world.Step();
    EXPECT_TRUE(world.QuitRequested());
    // A second press after the quit was requested must not deliver OnApplicationQuit again, so
    // quits stays at 1.
    world.GetInput().PressKey("escape");
    world.Step();
    EXPECT_EQ(witness->quits, 1);
}

TEST_F(QuitControlsTest, TheHeadsetButtonGoesToTheGalleryOrQuitsOncePerPress) {
    auto* button = world.CreateGameObject("Back")->AddComponent<NativeBackButton>();
    EXPECT_EQ(button->action, NativeBackButton::Action::GO_TO_GALLERY);
    world.GetInput().SetAppButtonPressed(true);
    world.Step();
    EXPECT_TRUE(gallery_opened);
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_FALSE(world.QuitRequested());

    // The Gallery switch destroyed the button; the next screen carries one set to quit.
    auto* exit = world.CreateGameObject("Back")->AddComponent<NativeBackButton>();
    // The action is set before the next Step, so this button never runs a frame with its default
    // GO_TO_GALLERY.
    exit->action = NativeBackButton::Action::EXIT_APPLICATION;
    world.Step();  // still held: no new press
    EXPECT_FALSE(world.QuitRequested());
    // The release gets a frame of its own. The press that follows is then a change from up to
    // down, not part of the hold that began on the previous screen.
    world.GetInput().SetAppButtonPressed(false);
    world.Step();
    world.GetInput().SetAppButtonPressed(true);
    world.Step();
    EXPECT_TRUE(world.QuitRequested());
    EXPECT_EQ(witness->quits, 1);
}

TEST_F(QuitControlsTest, TheMenuItemQuitsOnceTheSceneDataWasPosted) {
    // The witness is used here only as a component to pass along with the event; its own count is
    // not read.
    auto* statistics = world.CreateGameObject("Statistics")->AddComponent<QuitWitness>();
    engine::Event<> scene_data_created;
    auto* item = world.CreateGameObject("Exit")->AddComponent<ExitApplicationMenuItem>();
    item->Register();
    EXPECT_FALSE(item->IsRegistered()) << "nothing to register with yet";

    item->SetSceneDataCreated(statistics, &scene_data_created);
    item->Register();
    // A repeated Register must not add a second listener, or one post would run the click twice.
    item->Register();
    EXPECT_TRUE(item->IsRegistered());
    EXPECT_EQ(scene_data_created.ListenerCount(), 1u);
    EXPECT_FALSE(world.QuitRequested()) << "registering waits for the post";

    // The listener removes itself while the event is still calling it, so the count goes from 1 to
    // 0 inside this Invoke.
    scene_data_created.Invoke();
    EXPECT_TRUE(world.QuitRequested());
    EXPECT_EQ(scene_data_created.ListenerCount(), 0u) << "the click removed its subscription";
    EXPECT_FALSE(item->IsRegistered());
}

TEST_F(QuitControlsTest, TheMenuItemLetsGoOfItsEventWhenDestroyed) {
    auto* statistics = world.CreateGameObject("Statistics")->AddComponent<QuitWitness>();
    engine::Event<> scene_data_created;
    auto* item = world.CreateGameObject("Exit")->AddComponent<ExitApplicationMenuItem>();
    item->SetSceneDataCreated(statistics, &scene_data_created);
    item->Register();
    // The count is read only after the next Step, when the destroy has been carried out. A
    // subscription left behind would make the later Invoke call into a destroyed item.
    world.Destroy(&item->GetGameObject());
    world.Step();
    EXPECT_EQ(scene_data_created.ListenerCount(), 0u);
    scene_data_created.Invoke();
    EXPECT_FALSE(world.QuitRequested());
}

}  // namespace
}  // namespace orvana
