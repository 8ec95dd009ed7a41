// The grid of equal cells: a page's tiles fill rows from the top left of a centred block; a row
// of buttons is centred as one block; hidden children take no cell.
#include "src/widgets/grid_layout_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

namespace {

using engine::GameObject;
using engine::ScreenRect;

struct GridCase {
    const char* what;
    int children;
    int hidden;  // index of a hidden child, or -1
    bool centred;
    std::vector<ScreenRect> cells;  // drawn rectangles of the shown children, in order
};

TEST(GridLayoutGroupTest, ChildrenTakeTheirCellsInReadingOrder) {
    // A 400 x 300 container; cells 100 x 50, 20 apart across and 10 down, 30 below the top.
    const std::vector<GridCase> cases = {
        {"a page of four in rows of three",
         4,
         -1,
         false,
         {{30, 220, 100, 50}, {150, 220, 100, 50}, {270, 220, 100, 50}, {30, 160, 100, 50}}},
        {"a row of two buttons, centred", 2, -1, true, {{90, 125, 100, 50}, {210, 125, 100, 50}}},
        {"a hidden child takes no cell", 3, 1, true, {{90, 125, 100, 50}, {210, 125, 100, 50}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        GameObject* container = world.CreateGameObject("Container");
        container->AddComponent<engine::RectTransform>()->sizeDelta = {400, 300};
        auto* grid = container->AddComponent<orvana::GridLayoutGroup>();
        grid->cellSize = {100, 50};
        grid->spacing = {20, 10};
        grid->paddingTop = 30;
        grid->centreFilledCells = c.centred;
        std::vector<GameObject*> shown;
        for (int i = 0; i < c.children; ++i) {
            GameObject* child =
                world.CreateGameObject("Cell " + std::to_string(i), &container->GetTransform());
            child->AddComponent<engine::RectTransform>();
            child->SetActive(i != c.hidden);
            if (i != c.hidden)
                shown.push_back(child);
        }
        world.Step();
        ASSERT_EQ(shown.size(), c.cells.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const ScreenRect r = engine::PlaceRectIn(
                *shown[i]->GetComponent<engine::RectTransform>(), {0, 0, 400, 300});
            EXPECT_FLOAT_EQ(r.x, c.cells[i].x) << "cell " << i;
            EXPECT_FLOAT_EQ(r.y, c.cells[i].y) << "cell " << i;
            EXPECT_FLOAT_EQ(r.width, c.cells[i].width) << "cell " << i;
            EXPECT_FLOAT_EQ(r.height, c.cells[i].height) << "cell " << i;
        }
    }
}

}  // namespace
