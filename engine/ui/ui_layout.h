// Where UI elements sit. Every element is placed by its pivot at its anchor (a point of its
// parent's rectangle, the centre unless set) plus its anchored position, with its size. An overlay
// canvas fills the screen, whose coordinates are pixels from the bottom-left corner, y up (as
// touches report them); a world-space canvas is centred on its object's origin.
#pragma once

#include "engine/core/math.h"
#include "engine/ui/ui.h"

namespace engine {

class GameObject;

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
    bool Contains(const Vector2& p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
};

// The element's rectangle in its canvas's units (screen pixels for an overlay canvas).
ScreenRect CanvasRectOf(const RectTransform& rect, float screen_width, float screen_height);
// The rectangle an object's children are placed in.
ScreenRect ContainerRectOf(const GameObject& object, float screen_width, float screen_height);

}  // namespace engine
