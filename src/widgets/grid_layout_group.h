// Lays out the children of a container in a grid of equal cells, row by row from the top, the
// grid's columns centred across the container: a gallery page's tiles, a row of buttons. Applied
// at the end of every frame, so children added during the frame take their cells before drawing.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace orvana {

class GridLayoutGroup : public engine::Component {
public:
    std::int32_t columns = 3;            // cells per row; a partial last row starts at the left
    engine::Vector2 cellSize{100, 100};  // every child gets this size
    engine::Vector2 spacing{0, 0};       // between cells, across and down
    float paddingTop = 0;                // from the container's top edge to the first row
    // Lays out only the rows of cells the children fill, centred as one block (a row of
    // buttons); otherwise the full width of `columns` cells is centred (a page's grid).
    bool centreFilledCells = false;

    // Places the active children now.
    void Apply();
    void LateUpdate() override { Apply(); }
};

}  // namespace orvana
