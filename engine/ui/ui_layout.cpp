// Rectangles are resolved up the parent chain to their canvas, then scaled by OverlayScale on an
// overlay; an empty screen keeps the reference units.
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {
namespace {

// The rectangle in canvas units on a canvas of that size (the overlay's whole).
ScreenRect ContainerIn(const GameObject& object, float canvas_width, float canvas_height);

// Climbs by calling ContainerIn on the parent, which calls back here for each parent with a
// rectangle, so the outermost is placed first. An object that is itself a canvas takes its canvas
// rectangle instead of being placed in a parent.
ScreenRect RectIn(const RectTransform& rect, float canvas_width, float canvas_height) {
    const GameObject& object = rect.GetGameObject();
    if (object.GetComponent<Canvas>())
        return ContainerIn(object, canvas_width, canvas_height);
    const Transform* parent = object.GetTransform().Parent();
    const ScreenRect outer = parent
                                 ? ContainerIn(parent->GetGameObject(), canvas_width, canvas_height)
                                 : ScreenRect{0, 0, canvas_width, canvas_height};
    return PlaceRectIn(rect, outer);
}

// The climb stops at the nearest canvas, or at the root when there is none, which then counts as
// the whole canvas area.
ScreenRect ContainerIn(const GameObject& object, float canvas_width, float canvas_height) {
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        // A canvas on the screen ignores its own RectTransform and covers the whole area.
        if (canvas->renderMode != Canvas::RenderMode::WorldSpace)
            return {0, 0, canvas_width, canvas_height};
        const RectTransform* own = object.GetComponent<RectTransform>();
        // The empty parent rectangle makes the anchor drop out, leaving position and pivot. At
        // position 0 with a centred pivot, a size of 800 x 600 gives x -400, y -300, width 800,
        // height 600.
        return own ? PlaceRectIn(*own, {}) : ScreenRect{};
    }
    if (const RectTransform* own = object.GetComponent<RectTransform>())
        return RectIn(*own, canvas_width, canvas_height);
    // An object without a RectTransform adds nothing of its own: its children are placed as if
    // they sat directly in its parent.
    const Transform* parent = object.GetTransform().Parent();
    return parent ? ContainerIn(parent->GetGameObject(), canvas_width, canvas_height)
                  : ScreenRect{0, 0, canvas_width, canvas_height};
}

// The scale of the object's canvas: OverlayScale on an overlay, 1 in world space.
float ScaleOf(const GameObject& object, float screen_width, float screen_height) {
    return OnOverlayCanvas(object) ? OverlayScale(screen_width, screen_height) : 1.0f;
}

}  // namespace

// For example, in a parent of 1280 x 720 at 0,0, an anchor and pivot of 1,1, a position of -20,-20
// and a size of 200 x 50 put the pivot at 1260,700 and the bottom-left corner at 1060,650.
ScreenRect PlaceRectIn(const RectTransform& rect, const ScreenRect& parent) {
    const Vector2 at =
        Vector2{parent.x + parent.width * rect.anchor.x, parent.y + parent.height * rect.anchor.y} +
        rect.anchoredPosition;
    return {at.x - rect.sizeDelta.x * rect.pivot.x, at.y - rect.sizeDelta.y * rect.pivot.y,
            rect.sizeDelta.x, rect.sizeDelta.y};
}

// A screen of 2560 x 1080 gives ratios of 2 and 1.5, so the scale is 1.5 and the canvas about 1707
// x 720 units, before the interface scale is applied.
float OverlayScale(float screen_width, float screen_height) {
    const float scale =
        std::min(screen_width / kOverlayReferenceWidth, screen_height / kOverlayReferenceHeight);
    // An empty or nonsensical screen keeps the reference units rather than dividing by zero.
    return (scale > 0 ? scale : 1.0f) * InterfaceScale();
}

namespace {

// Returned by reference, so that the setter and the getter share the one value.
float& InterfaceScaleSlot() {
    static float factor = 1;
    return factor;
}

}  // namespace

void SetInterfaceScale(float factor) {
    // Tested for finiteness first, since clamp would let a NaN through and turn infinity into 4. A
    // factor of 10 becomes 4, and 0 becomes 0.25.
    InterfaceScaleSlot() = std::isfinite(factor) ? std::clamp(factor, 0.25f, 4.0f) : 1.0f;
}

float InterfaceScale() {
    return InterfaceScaleSlot();
}

// Each canvas met on the way up replaces the last, so the topmost one decides, even for an object
// under a nested canvas. Without a canvas the answer is false, and ScaleOf then gives 1.
bool OnOverlayCanvas(const GameObject& object) {
    const Canvas* top = nullptr;
    for (const Transform* at = &object.GetTransform(); at; at = at->Parent()) {
        if (const Canvas* canvas = at->GetGameObject().GetComponent<Canvas>())
            top = canvas;
    }
    return top && top->renderMode != Canvas::RenderMode::WorldSpace;
}

// Dividing the screen by the scale gives the canvas size in units: 1920 x 1080 at 1.5 is laid out
// as 1280 x 720.
ScreenRect LayoutRectOf(const RectTransform& rect, float screen_width, float screen_height) {
    const float scale = ScaleOf(rect.GetGameObject(), screen_width, screen_height);
    return RectIn(rect, screen_width / scale, screen_height / scale);
}

// The same layout as LayoutRectOf, multiplied back to pixels: at scale 1.5 a control 240 units
// wide shows 360 pixels wide. In world space the scale is 1 and the two agree.
ScreenRect CanvasRectOf(const RectTransform& rect, float screen_width, float screen_height) {
    const float scale = ScaleOf(rect.GetGameObject(), screen_width, screen_height);
    const ScreenRect r = RectIn(rect, screen_width / scale, screen_height / scale);
    return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

// Starts at the object itself, so its own rectangle is the answer when it has one; otherwise that
// of the nearest ancestor that has one or is a canvas.
ScreenRect ContainerRectOf(const GameObject& object, float screen_width, float screen_height) {
    const float scale = ScaleOf(object, screen_width, screen_height);
    return ContainerIn(object, screen_width / scale, screen_height / scale);
}

}  // namespace engine
