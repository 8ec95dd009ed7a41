// The gallery's small parts: the classroom grid's cells and panels, the layout switch, the
// join notice's eight seconds, and the viewer's menu items back to browsing.
#include <gtest/gtest.h>

#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "src/browsing/classroom_panel_creator.h"
#include "src/browsing/gallery_manager.h"
#include "src/browsing/share_content_menu_item.h"
#include "src/browsing/viewer_menu_items.h"
#include "tests/browsing/browsing_test_environment.h"

namespace {

using namespace orvana;
using engine::PlayerPrefs;

struct GalleryPartsTest : orvana::testing::BrowsingTestEnvironment, ::testing::Test {};

// An area of {2, 3} means two rows of three cells, centred on the origin. Cell 5 is row 1, column
// 2, which gives x = 10 and y = -5.
TEST_F(GalleryPartsTest, TheLocatorFillsRowsFromTheTopLeftAndTheCreatorMakesFullPanelsOnly) {
    world.RegisterTemplate("Panel", [](engine::World& w) {
        engine::GameObject* panel = w.CreateGameObject("Panel");
        panel->AddComponent<engine::RectTransform>();
        return panel;
    });
    auto* locator = world.CreateGameObject("Locator")->AddComponent<ClassroomUILocator>();
    locator->x = 10;
    locator->area = {2, 3};
    EXPECT_EQ(locator->CellPosition(0), engine::Vector3(-10, 5, 0));
    EXPECT_EQ(locator->CellPosition(2), engine::Vector3(10, 5, 0));
    EXPECT_EQ(locator->CellPosition(5), engine::Vector3(10, -5, 0));

    auto* creator = world.CreateGameObject("Creator")->AddComponent<ClassroomPanelCreator>();
    creator->classroomPerPanel = 4;
    creator->panel = "Panel";
    creator->classroomLocator = locator;
    creator->classroomPopulationTransform = world.CreateGameObject("Population");
    // Five classrooms at four to a panel fill one panel. The fifth does not get a panel of its
    // own, because the division drops the remainder.
    creator->PopulatePanels(5);
    ASSERT_EQ(locator->panelTransforms.size(), 1u);
    EXPECT_EQ(creator->panelList.Count(), 1u);

    engine::GameObject* classroom = world.CreateGameObject("Classroom");
    // The locator counts by its own grid of six cells, not by classroomPerPanel: index 5 is the
    // last cell of panel 0, and index 6 would be the first cell of panel 1.
    locator->Locate(classroom->GetTransform(), 5);
    EXPECT_EQ(classroom->GetTransform().Parent(), &locator->panelTransforms[0]->GetTransform());
    EXPECT_EQ(classroom->GetTransform().LocalPosition(), engine::Vector3(10, -5, 0));
    locator->Locate(classroom->GetTransform(), 6);  // the second panel was never made
    EXPECT_EQ(classroom->GetTransform().LocalPosition(), engine::Vector3(10, -5, 0));

    // The panels are held in two lists, the creator's and the locator's, and both must be emptied
    // together or the locator would go on placing items under removed panels.
    creator->ClearPanels();
    EXPECT_TRUE(locator->panelTransforms.empty());
    EXPECT_EQ(creator->panelList.Count(), 0u);
}

TEST_F(GalleryPartsTest, TheManagerShowsTheHelpersOfTheStoredLayout) {
    for (const auto& [layout, listLayout] :
         std::vector<std::pair<std::string, bool>>{{"Gallery", true}, {"Gallery New", false}}) {
        // The manager reads the layout as it wakes, so the preference has to be stored before the
        // build scope below closes.
        PlayerPrefs::SetString(PrefsKey::CurrentGalleryScene, layout);
        GalleryManager* manager = nullptr;
        {
            engine::World::BuildScope build(world);  // wakes the manager when it ends
            engine::GameObject* object = world.CreateGameObject("Manager");
            manager = object->AddComponent<GalleryManager>();
            manager->util = world.CreateGameObject("Util");
            manager->swipeInstructionPanel = world.CreateGameObject("Swipe");
            manager->controller = object->AddComponent<ClassroomPanel>();
        }
        // The util object belongs to the list layout, while the swipe hint and the controller
        // belong to the other one. The controller is disabled as a component, so its object, which
        // also holds the manager, stays active.
        EXPECT_EQ(manager->util->ActiveSelf(), listLayout) << layout;
        EXPECT_EQ(manager->swipeInstructionPanel->ActiveSelf(), !listLayout) << layout;
        EXPECT_EQ(manager->controller->Enabled(), !listLayout) << layout;
    }
}

TEST_F(GalleryPartsTest, TheJoinNoticeHidesAfterEightSecondsAndAnEarlyHideStopsTheTimer) {
    engine::GameObject* notice = world.CreateGameObject("Joined");
    notice->AddComponent<ClassroomSuccessJoinPanel>();
    // Seven seconds is 420 frames, one second short of the notice's end.
    world.StepFrames(7 * 60);
    EXPECT_TRUE(notice->ActiveSelf());
    // If hiding did not stop the first timer, it would fire one second after the notice is shown
    // again, and the check after the next seven seconds would find it hidden.
    notice->SetActive(false);
    notice->SetActive(true);  // shown again: eight seconds from now
    world.StepFrames(7 * 60);
    EXPECT_TRUE(notice->ActiveSelf());
    // 420 and 61 frames make 481, one past the 480 of the new eight seconds.
    world.StepFrames(61);
    EXPECT_FALSE(notice->ActiveSelf());
}

TEST_F(GalleryPartsTest, TheGalleryItemLeavesOnceTheStatisticsAreReady) {
    world.RegisterScreen("Gallery", [](engine::World&) {});
    engine::GameObject* owner = world.CreateGameObject("Statistics");
    // Any component would do here; the panel just represents the owner of the event that the item
    // is given.
    auto* handle = owner->AddComponent<ClassroomPanel>();
    engine::Event<> sceneDataCreated;
    auto* item = world.CreateGameObject("Gallery Item")->AddComponent<GoToGalleryMenuItem>();
    item->SetSceneDataCreated(handle, &sceneDataCreated);
    // Starts in landscape, so the portrait check at the end proves that leaving the viewer turned
    // the screen back.
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    item->Register();
    // Registering alone must not leave the screen: the item waits for the event.
    world.Step();
    EXPECT_NE(world.ActiveScreen(), "Gallery");
    // The item unregisters during the event itself, but the screen changes on the next Step, which
    // is why the two are checked on either side of it.
    sceneDataCreated.Invoke();
    EXPECT_FALSE(item->IsRegistered());
    world.Step();
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_EQ(engine::VrDevice::Orientation(), engine::ScreenOrientation::Portrait);
    // The device state is static and outlives this test's world, so it is put back for the tests
    // that follow.
    engine::VrDevice::Reset();
}

TEST_F(GalleryPartsTest, TheMenuButtonSlidesOutAndBackAndTheBlockerToggles) {
    auto* button = world.CreateGameObject("Menu Button")->AddComponent<MenuButton>();
    button->slideTarget = world.CreateGameObject("Out");
    button->slideTarget->GetTransform().SetPosition({4, 0, 0});
    button->originalTarget = world.CreateGameObject("Home");
    button->OpenMenu();
    world.StepFrames(15);  // a quarter second: half way
    EXPECT_NEAR(button->GetTransform().Position().x, 2, 0.2);
    // By now 45 frames have passed against a slide of 30. The button must rest exactly on the
    // target, without overshoot or rounding error.
    world.StepFrames(30);
    EXPECT_EQ(button->GetTransform().Position(), engine::Vector3(4, 0, 0));
    EXPECT_TRUE(button->isSubPanelOpen);
    // The same call also closes: with isSubPanelOpen set, the button slides back to
    // originalTarget, which was left at the origin.
    button->OpenMenu();
    world.StepFrames(40);
    EXPECT_EQ(button->GetTransform().Position(), engine::Vector3(0, 0, 0));

    auto* blocker = world.CreateGameObject("Blocker")->AddComponent<AdditionalMenuHandler>();
    blocker->galleryBlocker = world.CreateGameObject("Gallery Blocker");
    // Despite its name this flips the blocker: the first call hides it and the second shows it
    // again.
    blocker->DisableGalleryBlocker();
    EXPECT_FALSE(blocker->galleryBlocker->ActiveSelf());
    blocker->DisableGalleryBlocker();
    EXPECT_TRUE(blocker->galleryBlocker->ActiveSelf());
}

}  // namespace
