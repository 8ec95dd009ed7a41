// Where UI elements sit. Every element is placed by its pivot at its anchor (a point of its
// parent's rectangle, the centre unless set) plus its anchored position, with its size. An overlay
// canvas fills the screen, whose coordinates are pixels from the bottom-left corner, y up (as
// touches report them); a world-space canvas is centred on its object's origin.
//
// Overlay canvases are laid out in reference units: a 1280 x 720 reference screen scaled by the
// smaller of width / 1280 and height / 720, so that a layout made for the reference fits whole on
// any screen; the canvas is then wider (or taller) than the reference by the screen's aspect.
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

inline constexpr float kOverlayReferenceWidth = 1280;
inline constexpr float kOverlayReferenceHeight = 720;

// Screen pixels per overlay unit on a screen of that size (1 on the reference screen), times the
// interface scale.
float OverlayScale(float screen_width, float screen_height);

// The user's interface scale: one factor on every overlay's scale, so texts, controls and the
// areas touches are tested against grow or shrink together. 1 unless the window sets it (its
// zoom keys and setting); kept between 0.25 and 4, anything else (not finite) reads as 1. One
// value for the process, like the screen it describes.
void SetInterfaceScale(float factor);
float InterfaceScale();

// Where an element with that rectangle transform sits inside a parent rectangle.
ScreenRect PlaceRectIn(const RectTransform& rect, const ScreenRect& parent);

// The element's rectangle in its canvas's units (reference units for an overlay canvas, whose
// whole is the screen's size divided by OverlayScale).
ScreenRect LayoutRectOf(const RectTransform& rect, float screen_width, float screen_height);
// The element's rectangle as it shows: screen pixels for an overlay canvas (what touches and
// clicks are tested against), canvas units for a world-space one.
ScreenRect CanvasRectOf(const RectTransform& rect, float screen_width, float screen_height);
// The rectangle an object's children are placed in, in its canvas's units.
ScreenRect ContainerRectOf(const GameObject& object, float screen_width, float screen_height);
// Whether the object draws on an overlay canvas (its topmost canvas is not in world space).
bool OnOverlayCanvas(const GameObject& object);

}  // namespace engine
