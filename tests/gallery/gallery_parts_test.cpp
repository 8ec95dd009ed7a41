// The gallery's small parts: the layout switch and the join notice's eight seconds.
#include <gtest/gtest.h>

#include "engine/storage/preferences.h"
#include "src/classrooms/classroom_panel_creator.h"
#include "src/gallery/gallery_manager.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;
using engine::PlayerPrefs;

// Checks two components by building them in the environment's world and reading which objects are
// active afterwards. The layout test depends on a stored preference, the notice test on the number
// of frames stepped. GoogleTest makes a new fixture object for each test.
struct GalleryPartsTest : orvana::testing::BrowsingTestEnvironment, ::testing::Test {};

TEST_F(GalleryPartsTest, TheManagerShowsTheHelpersOfTheStoredLayout) {
    for (const auto& [layout, listLayout] :
         std::vector<std::pair<std::string, bool>>{{"Gallery", true}, {"Gallery New", false}}) {
        // Stored before the build scope closes, because the manager picks its helpers when it
        // wakes.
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
        EXPECT_EQ(manager->util->ActiveSelf(), listLayout) << layout;
        EXPECT_EQ(manager->swipeInstructionPanel->ActiveSelf(), !listLayout) << layout;
        EXPECT_EQ(manager->controller->Enabled(), !listLayout) << layout;
    }
}

TEST_F(GalleryPartsTest, TheJoinNoticeHidesAfterEightSecondsAndAnEarlyHideStopsTheTimer) {
    engine::GameObject* notice = world.CreateGameObject("Joined");
    notice->AddComponent<ClassroomSuccessJoinPanel>();
    world.StepFrames(7 * 60);
    EXPECT_TRUE(notice->ActiveSelf());
    notice->SetActive(false);
    // No frame runs between hiding and showing, so the hide itself has to stop the timer. A timer
    // left over from the first showing would end 60 frames into the next 420.
    notice->SetActive(true);  // shown again: eight seconds from now
    world.StepFrames(7 * 60);
    EXPECT_TRUE(notice->ActiveSelf());
    // 420 + 61 = 481 frames since the second showing, one past eight seconds at 60 frames each.
    world.StepFrames(61);
    EXPECT_FALSE(notice->ActiveSelf());
}

}  // namespace
