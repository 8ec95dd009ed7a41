// Dividing an area into one or two rows of equal cells made from an object template.
#include "src/widgets/rectangle_divider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using orvana::RectangleDivider;

// Checks how a divider splits a 600 by 400 area into cells, by comparing the objects it creates
// with centres and sizes worked out by hand. Each test makes a divider on the shared container,
// calls Execute with a number of cells and reads back the spawned objects and the layout lists.
// MakeDivider has to come first, since the fixture leaves the divider pointer null. The lists
// build up over calls of Execute, so a test that calls it twice must say at which cell its
// expectations begin.
constexpr float kWidth = 600;
constexpr float kHeight = 400;

// The world, the container and the parent for the cells are shared by the dividers of one test;
// the template is registered once, before a divider can ask for it.
struct RectangleDividerTest : ::testing::Test {
    engine::World world;
    GameObject* container = world.CreateGameObject("Container");
    GameObject* content = world.CreateGameObject("Content", &container->GetTransform());
    RectangleDivider* divider = nullptr;

    RectangleDividerTest() {
        world.RegisterTemplate("Prefabs/Cell", [](engine::World& w) {
            GameObject* cell = w.CreateGameObject("Cell");
            cell->AddComponent<engine::RectTransform>();
            // The template is scaled to 3 on purpose: ExpectCells wants scale 1, which shows that
            // the divider sets the scale of each clone.
            cell->GetTransform().SetLocalScale({3, 3, 3});
            return cell;
        });
    }

    void MakeDivider(int max_row, int max_column, bool by_path) {
        // The scope stays open until the function returns, so it closes after the fields below are
        // set. The maxAmount that a test expects to be maxRow times maxColumn is not among them;
        // the divider works it out.
        engine::World::BuildScope build(world);
        divider = container->AddComponent<RectangleDivider>();
        divider->maxRow = max_row;
        divider->maxColumn = max_column;
        divider->initialSizeDelta = {kWidth, kHeight};
        divider->contentParent = content;
        if (by_path)
            divider->cellTemplatePath = "Prefabs/Cell";
        else
            divider->cellTemplate = world.LoadTemplate("Prefabs/Cell");
    }

    // Centre and size of every cell actually created, in creation order.
    void ExpectCells(std::size_t from, const std::vector<Vector2>& centres,
                     const std::vector<Vector2>& sizes) {
        // The parameter from is the number of cells made by earlier calls. They count towards the
        // size but are not examined again.
        const auto& cells = divider->GetAllSpawnedContents();
        // This must stop the helper on failure, because the loop below indexes the list without
        // further checks.
        ASSERT_EQ(cells.size(), from + centres.size());
        for (std::size_t i = 0; i < centres.size(); ++i) {
            GameObject* cell = cells[from + i].Get();
            ASSERT_NE(cell, nullptr);
            SCOPED_TRACE("cell " + std::to_string(i));
            EXPECT_EQ(cell->Name(), "Cell(Clone)");
            EXPECT_EQ(cell->GetTransform().Parent(), &content->GetTransform());
            const engine::Vector3& p = cell->GetTransform().LocalPosition();
            EXPECT_FLOAT_EQ(p.x, centres[i].x);
            EXPECT_FLOAT_EQ(p.y, centres[i].y);
            EXPECT_EQ(cell->GetTransform().LocalScale(), engine::Vector3(1, 1, 1));
            const Vector2& size = cell->GetComponent<engine::RectTransform>()->sizeDelta;
            EXPECT_FLOAT_EQ(size.x, sizes[i].x);
            EXPECT_FLOAT_EQ(size.y, sizes[i].y);
            // Drawn where it is laid out: its rectangle centred there in the area.
            const engine::ScreenRect drawn = engine::PlaceRectIn(
                *cell->GetComponent<engine::RectTransform>(), {0, 0, kWidth, kHeight});
            EXPECT_FLOAT_EQ(drawn.Center().x, centres[i].x);
            EXPECT_FLOAT_EQ(drawn.Center().y, centres[i].y);
        }
    }
};

TEST_F(RectangleDividerTest, LaysOutOneOrTwoRowsOfEqualCells) {
    const float w = kWidth, h = kHeight;
    struct Case {
        int max_row, max_column, count;
        bool by_path;
        std::vector<Vector2> centres, sizes;
    };
    // In the first case, five cells with three columns fill a row of three, each 600 / 3 = 200
    // wide and centred at x 100, 300 and 500. The two left over share the second row, 300 wide at
    // x 150 and 450. The rows are 200 high, with centres at y 300 and then 100. Two cells fit in
    // one row, which then takes the full height of 400.
    const std::vector<Case> cases = {
        {2,
         3,
         5,
         false,
         {{w / 6, h * 3 / 4},
          {w / 2, h * 3 / 4},
          {w * 5 / 6, h * 3 / 4},
          {w / 4, h / 4},
          {w * 3 / 4, h / 4}},
         {{w / 3, h / 2}, {w / 3, h / 2}, {w / 3, h / 2}, {w / 2, h / 2}, {w / 2, h / 2}}},
        {2, 3, 2, true, {{w / 4, h / 2}, {w * 3 / 4, h / 2}}, {{w / 2, h}, {w / 2, h}}},
        // A full grid: the second row holds maxColumn cells.
        {2,
         2,
         4,
         true,
         {{w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}, {w / 4, h / 4}, {w * 3 / 4, h / 4}},
         {{w / 2, h / 2}, {w / 2, h / 2}, {w / 2, h / 2}, {w / 2, h / 2}}},
        // More rows allowed than laid out: two full rows still take every cell.
        {3, 1, 2, false, {{w / 2, h * 3 / 4}, {w / 2, h / 4}}, {{w, h / 2}, {w, h / 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max_column) + " columns x " + std::to_string(c.count));
        MakeDivider(c.max_row, c.max_column, c.by_path);
        EXPECT_EQ(divider->maxAmount, c.max_row * c.max_column);
        divider->Execute(c.count);
        // Starts at 0 in each case because a new divider has its own list, whatever cells earlier
        // cases left under content.
        ExpectCells(0, c.centres, c.sizes);
        EXPECT_EQ(divider->contentPositions.size(), c.centres.size());
        EXPECT_EQ(divider->contentScales.size(), c.sizes.size());
        // The container is reused, so the old divider goes before the next case adds another; the
        // Step lets the world carry out the removal.
        world.Destroy(divider);
        world.Step();
    }
}

TEST_F(RectangleDividerTest, ClearingForgetsTheLayoutButKeepsTheCells) {
    MakeDivider(2, 3, false);
    divider->Execute(3);
    // A copy of the list, since ClearContents empties the divider's own and the handles are needed
    // afterwards.
    std::vector<engine::Handle<GameObject>> cells = divider->GetAllSpawnedContents();
    divider->ClearContents();
    EXPECT_TRUE(divider->GetAllSpawnedContents().empty());
    EXPECT_TRUE(divider->contentPositions.empty());
    EXPECT_TRUE(divider->contentScales.empty());
    // Gives a destruction asked for by ClearContents a frame to take effect; without it the
    // handles might still look valid.
    world.Step();
    for (const auto& cell : cells)
        EXPECT_TRUE(cell) << "cells are not destroyed";
}

// The lists keep growing without ClearContents, and cell i takes entry i of them: the later
// call's cells sit where the first layout put its first cells.
TEST_F(RectangleDividerTest, ALaterCallWithoutClearingPlacesCellsAtTheirIndexInTheLists) {
    MakeDivider(2, 3, false);
    divider->Execute(3);
    divider->Execute(2);
    EXPECT_EQ(divider->contentPositions.size(), 5u);
    // The first call stores three entries 200 wide, the second appends two that are 300 wide at
    // indexes 3 and 4. The new cells nevertheless read entries 0 and 1, hence x 100 and 300 and a
    // width of 200.
    ExpectCells(3, {{kWidth / 6, kHeight / 2}, {kWidth / 2, kHeight / 2}},
                {{kWidth / 3, kHeight}, {kWidth / 3, kHeight}});
}

TEST_F(RectangleDividerTest, MoreCellsThanTwoRowsHoldAreCutWithAWarning) {
    std::vector<std::string> warnings;
    // The sink refers to a local list, so it is replaced below before the list goes out of scope.
    // It records lines of every level, so the count of one also rules out other messages.
    engine::Log::SetSink(
        [&](engine::LogLevel, std::string_view line) { warnings.emplace_back(line); });
    MakeDivider(2, 3, false);
    // Two rows of three hold 6 cells, so 2 of the 8 are dropped with one warning. The Execute(0)
    // after it must add neither a cell nor a second warning.
    divider->Execute(8);
    divider->Execute(0);
    engine::Log::SetSink({});
    EXPECT_EQ(divider->GetAllSpawnedContents().size(), 6u);
    ASSERT_EQ(warnings.size(), 1u);
}

}  // namespace
