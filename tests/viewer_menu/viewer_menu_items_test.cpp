// The viewer's menu items back to browsing: the gallery item waits for the visit's statistics,
// the menu button slides out and back, the blocker switch toggles.
#include <gtest/gtest.h>

#include "engine/services/vr_device.h"
#include "src/viewer_menu/viewer_menu_items.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;

// The world comes from the environment base, which is listed first and so is constructed before
// the test base.
struct ViewerMenuTest : orvana::testing::BrowsingTestEnvironment, ::testing::Test {};

// Stands for the statistics handler that owns the "scene data created" event.
struct StatisticsOwner : engine::Component {};

TEST_F(ViewerMenuTest, TheGalleryItemLeavesOnceTheStatisticsAreReady) {
    world.RegisterScreen("Gallery", [](engine::World&) {});
    engine::GameObject* owner = world.CreateGameObject("Statistics");
    auto* handle = owner->AddComponent<StatisticsOwner>();
    engine::Event<> sceneDataCreated;
    auto* item = world.CreateGameObject("Gallery Item")->AddComponent<GoToGalleryMenuItem>();
    // The item gets the event's address, so the event must outlive it in use. It is set before
    // Register, which starts the wait.
    item->SetSceneDataCreated(handle, &sceneDataCreated);
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    item->Register();
    world.Step();
    EXPECT_NE(world.ActiveScreen(), "Gallery");
    sceneDataCreated.Invoke();
    // The item unregisters inside the event, but the screen changes only on the next step.
    EXPECT_FALSE(item->IsRegistered());
    world.Step();
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_EQ(engine::VrDevice::Orientation(), engine::ScreenOrientation::Portrait);
    // The device orientation is static state and would carry over to later tests.
    engine::VrDevice::Reset();
}

TEST_F(ViewerMenuTest, TheMenuButtonSlidesOutAndBackAndTheBlockerToggles) {
    auto* button = world.CreateGameObject("Menu Button")->AddComponent<MenuButton>();
    button->slideTarget = world.CreateGameObject("Out");
    button->slideTarget->GetTransform().SetPosition({4, 0, 0});
    button->originalTarget = world.CreateGameObject("Home");
    button->OpenMenu();
    world.StepFrames(15);  // a quarter second: half way
    EXPECT_NEAR(button->GetTransform().Position().x, 2, 0.2);
    // 45 frames, 0.75 s, are past the end of the half-second slide. The exact comparison shows
    // that it ends on the target, not near it.
    world.StepFrames(30);
    EXPECT_EQ(button->GetTransform().Position(), engine::Vector3(4, 0, 0));
    EXPECT_TRUE(button->isSubPanelOpen);
    // The same call slides back when the panel is open. Home was never moved, so it lies at the
    // origin.
    button->OpenMenu();
    world.StepFrames(40);
    EXPECT_EQ(button->GetTransform().Position(), engine::Vector3(0, 0, 0));

    auto* blocker = world.CreateGameObject("Blocker")->AddComponent<AdditionalMenuHandler>();
    blocker->galleryBlocker = world.CreateGameObject("Gallery Blocker");
    // Despite its name the call toggles: the first hides the blocker, the second shows it again.
    blocker->DisableGalleryBlocker();
    EXPECT_FALSE(blocker->galleryBlocker->ActiveSelf());
    blocker->DisableGalleryBlocker();
    EXPECT_TRUE(blocker->galleryBlocker->ActiveSelf());
}

}  // namespace
