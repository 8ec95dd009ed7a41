// Cell arithmetic of the grid: cell i sits in row i / columns and column i % columns.
#include "src/widgets/grid_layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace orvana {

void GridLayoutGroup::Apply() {
    const auto* own = GetComponent<engine::RectTransform>();
    // A column count below 1 would make the row arithmetic divide by zero.
    if (!own || columns < 1)
        return;
    std::vector<engine::RectTransform*> cells;
    const engine::Transform& t = GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        engine::GameObject& child = t.GetChild(i)->GetGameObject();
        if (!child.ActiveSelf() || child.IsDestroyPending())
            continue;
        if (auto* rect = child.GetComponent<engine::RectTransform>())
            cells.push_back(rect);
    }
    // With no cells, the unsigned rows - 1 and across - 1 below could wrap round to huge values.
    if (cells.empty())
        return;
    const auto per_row = static_cast<std::size_t>(columns);
    const std::size_t across = centreFilledCells ? std::min(per_row, cells.size()) : per_row;
    // Rounds up so that a partial row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const std::size_t rows = (cells.size() + per_row - 1) / per_row;
    const float width =
        static_cast<float>(across) * cellSize.x + static_cast<float>(across - 1) * spacing.x;
    float top = paddingTop;
    if (centreFilledCells) {
        const float height =
            static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
        // Replaces paddingTop; it turns negative when the rows are taller than the container,
        // which then overflow equally above and below.
        top = (own->sizeDelta.y - height) / 2;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        engine::RectTransform& cell = *cells[i];
        const std::size_t row = i / per_row, column = i % per_row;
        cell.anchor = {0.5f, 1};
        cell.pivot = {0.5f, 0.5f};
        cell.sizeDelta = cellSize;
        // Positions are cell centres measured from the container's top centre, with y negative
        // downwards. Three columns of 100 without spacing make a width of 300 and centres at -100,
        // 0 and 100.
        cell.anchoredPosition = {
            -width / 2 + static_cast<float>(column) * (cellSize.x + spacing.x) + cellSize.x / 2,
            -(top + static_cast<float>(row) * (cellSize.y + spacing.y) + cellSize.y / 2)};
    }
}

}  // namespace orvana
