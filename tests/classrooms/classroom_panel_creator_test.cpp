// The classroom grid: the locator's cells and the creator's panels.
#include <gtest/gtest.h>

#include "src/classrooms/classroom_panel_creator.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;

// The test checks that a cell index becomes a position in a centred grid, and that panels are made
// only for full groups of classrooms. The creator adds its panels to the locator's list, and the
// locator then hangs each classroom under the panel its index falls on, so panels must be
// populated before anything is located.
struct ClassroomGridTest : orvana::testing::BrowsingTestEnvironment, ::testing::Test {};

TEST_F(ClassroomGridTest, TheLocatorFillsRowsFromTheTopLeftAndTheCreatorMakesFullPanelsOnly) {
    world.RegisterTemplate("Panel", [](engine::World& w) {
        engine::GameObject* panel = w.CreateGameObject("Panel");
        panel->AddComponent<engine::RectTransform>();
        return panel;
    });
    auto* locator = world.CreateGameObject("Locator")->AddComponent<ClassroomUILocator>();
    locator->x = 10;
    locator->area = {2, 3};
    // Two rows of three cells, 10 apart and centred on the origin: x runs -10, 0, 10 and y runs 5,
    // -5. Index 5 is the second row's third cell.
    EXPECT_EQ(locator->CellPosition(0), engine::Vector3(-10, 5, 0));
    EXPECT_EQ(locator->CellPosition(2), engine::Vector3(10, 5, 0));
    EXPECT_EQ(locator->CellPosition(5), engine::Vector3(10, -5, 0));

    auto* creator = world.CreateGameObject("Creator")->AddComponent<ClassroomPanelCreator>();
    creator->classroomPerPanel = 4;
    creator->panel = "Panel";
    creator->classroomLocator = locator;
    creator->classroomPopulationTransform = world.CreateGameObject("Population");
    // Five classrooms at four to a panel fill one panel; the one left over gets none.
    creator->PopulatePanels(5);
    ASSERT_EQ(locator->panelTransforms.size(), 1u);
    EXPECT_EQ(creator->panelList.Count(), 1u);

    engine::GameObject* classroom = world.CreateGameObject("Classroom");
    // The locator counts by its own six cells, not by classroomPerPanel, so index 5 is still on
    // the first panel and 6 would be the first cell of the second.
    locator->Locate(classroom->GetTransform(), 5);
    EXPECT_EQ(classroom->GetTransform().Parent(), &locator->panelTransforms[0]->GetTransform());
    EXPECT_EQ(classroom->GetTransform().LocalPosition(), engine::Vector3(10, -5, 0));
    locator->Locate(classroom->GetTransform(), 6);  // the second panel was never made
    EXPECT_EQ(classroom->GetTransform().LocalPosition(), engine::Vector3(10, -5, 0));

    // Clearing has to empty both lists, the creator's own and the one it filled in the locator.
    creator->ClearPanels();
    EXPECT_TRUE(locator->panelTransforms.empty());
    EXPECT_EQ(creator->panelList.Count(), 0u);
}

}  // namespace
