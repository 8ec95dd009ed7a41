// What a pointer rests on, from the shown-UI walk the window draws and the collision world: the
// overlay canvases first (the topmost element under the pixel), then the world-space canvases
// (the nearest canvas the ray meets; on one canvas the topmost element), then the colliders (the
// nearest hit). UI comes before the scene: an interaction's collider wraps its own canvases, so a
// world-space control is hit even where a collider lies in front of its plane.
#pragma once

#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/shown_ui.h"

namespace engine {

class World;

struct PointerHit {
    enum class Kind { None, Overlay, WorldCanvas, Collider };
    Kind kind = Kind::None;
    // The element that takes the pointer, or the collider's object; null on the empty sky.
    GameObject* object = nullptr;
    // Where the pointer meets the element's rectangle, 0 to 1 each way from its bottom-left.
    Vector2 local{0.5f, 0.5f};
    // Along the ray, in metres: to the world-space canvas or to the collider (0 on an overlay).
    float distance = 0;

    bool OnUi() const { return kind == Kind::Overlay || kind == Kind::WorldCanvas; }
};

// Whether a shown element takes the pointer: no canvas group above it turns rays off, and it is
// a control (a button, toggle or slider, usable or not), a press, click or drag handler, or an
// enabled picture that blocks rays. Texts and hover handlers alone never do: a caption is hit
// through its control, an option's hover through the control inside it.
bool TakesPointer(const ShownElement& element);

// The view the pointer works in: the main camera at the input's screen size, or one eye's half of
// it while the headset view draws two.
ViewCamera PointerView(const World& world);

// What the ray from the view's eye rests on. Overlays are tested at `pixel` only when one is
// given (a ray from elsewhere does not pass through the screen); colliders up to `max_distance`.
PointerHit RaycastPointer(World& world, const ViewCamera& view, const Ray& ray,
                          std::optional<Vector2> pixel, float max_distance = 1000);

// The same for a pixel of the view.
PointerHit RaycastPointerAt(World& world, const ViewCamera& view, const Vector2& pixel);

// Whether a ray (the gaze's, or the tap's through the screen) rests on a shown UI element that
// takes the pointer; a ray that starts at the eye of the pointer's view is tested against the
// overlays where it crosses the screen.
bool RayRestsOnUi(World& world, const Ray& ray);

// What a component is to the pointer, by its type: the pointer asks every shown element's
// components each frame, so a type's answer is worked out once (its casts) and kept.
enum PointerRole : unsigned {
    kPointerControl = 1,    // a Selectable (button, toggle, slider)
    kPointerPress = 2,      // IPointerPressHandler
    kPointerClick = 4,      // IPointerClickHandler
    kPointerDrag = 8,       // IDragHandler
    kPointerHover = 16,     // IPointerHoverHandler
    kPointerImage = 32,     // Image
    kPointerRawImage = 64,  // RawImage
};
unsigned PointerRolesOf(const Component& component);
// Whether an enabled component of the object has one of `roles`.
bool HasEnabledPointerRole(const GameObject& object, unsigned roles);

// The object a press acts on: `object` or the nearest of its parents that is a control or has a
// press or click handler; none when there is none.
GameObject* PressTargetOf(GameObject* object);
// The object a drag moves: `object` or the nearest of its parents with a drag handler.
GameObject* DragTargetOf(GameObject* object);

// Where the pointer reaches a shown element: a pixel of the view whose hit test makes the element
// the press or drag target (it, or a child of it, is hit), with the same place in the world on a
// world-space canvas. Its centre is tried first, then a grid over it, or only `place` (0 to 1
// across it) when given. Without a pixel, `covering` names what is hit at the first place tried
// on the view (null when nothing takes the pointer there, or no place lies on the view).
struct PointerReach {
    std::optional<Vector2> pixel;
    Vector3 point{0, 0, 0};
    GameObject* covering = nullptr;
};
PointerReach ReachOf(World& world, const ViewCamera& view, const ShownElement& element,
                     std::optional<Vector2> place = {});

}  // namespace engine
