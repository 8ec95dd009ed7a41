// The stops of the keyboard's focus: every shown control the pointer can press where it is
// drawn (not hidden, off the view or covered), in reading order of the drawn rectangles, so that
// Tab walks a screen as a reader's eye does.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class World;

struct FocusStop {
    GameObject* object = nullptr;
    ScreenRect rect;  // on the pointer's view, in pixels from the bottom-left
};

// Rectangles whose tops lie this close (pixels) read as one row.
inline constexpr float kReadingRowPixels = 8;

// The shown controls (buttons, toggles, sliders and press or click handlers that can act) that
// the pointer reaches on the view, in reading order.
std::vector<FocusStop> ShownControls(World& world);

// Top to bottom by the rectangles' top edges, rows within kReadingRowPixels; left to right in a
// row. Stable: equal places keep their order.
void SortInReadingOrder(std::vector<FocusStop>& stops);

}  // namespace engine
