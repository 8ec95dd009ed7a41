// What the UI shows and where: one walk over every shown UI element in the order the window draws
// it, with its rectangle, and the view that sees it. The window draws from this walk, the pointer
// hit-tests against it and the headless driver aims with it, so a control is hit where it is
// drawn and only while it is drawn.
//
// Draw order: the canvases that have no canvas above them, in creation order; inside each, parents
// before children and siblings in order, so a later element is drawn over an earlier one. An
// inactive object, or a canvas group whose alpha is 0, hides its whole subtree; a switched-off
// top canvas hides all of it.
#pragma once

#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

namespace engine {

// A world-space canvas draws 1 cm per canvas unit, times its object's scale.
inline constexpr float kWorldCanvasMetresPerUnit = 0.01f;

struct ShownElement {
    const GameObject* object = nullptr;
    const Canvas* canvas = nullptr;  // the topmost canvas the element belongs to
    bool overlay = false;            // drawn over the view in reference units, not in the world
    ScreenRect layout;               // in its canvas's units (reference units on an overlay)
    float alpha = 1;                 // the canvas groups' alphas, multiplied down the tree
    // False below a canvas group that is not interactable or does not block rays: such elements
    // are drawn but never hit.
    bool raycastTarget = true;
};

// The shown elements of the world, in draw order, for a view of that size in pixels: `visit` is
// called once for each active object with a RectTransform under a top canvas (the canvas object
// itself included).
template <typename Visit>
void ForEachShownElement(const World& world, float view_width, float view_height, Visit&& visit);

// The shown elements of one top canvas, in draw order.
template <typename Visit>
void ForEachShownElementOf(const Canvas& canvas, float view_width, float view_height,
                           Visit&& visit);

// The object as it is shown for a view of that size; none while it is not drawn.
std::optional<ShownElement> ShownElementOf(const World& world, float view_width, float view_height,
                                           const GameObject& object);

// From a world-space canvas's units to world metres.
glm::mat4 WorldCanvasMatrix(const Canvas& canvas);

// Where a ray meets a world-space canvas's plane: the point in canvas units and the distance
// along the ray; none when the ray runs parallel to the plane or the plane lies behind it.
std::optional<std::pair<Vector2, float>> CanvasPointOnRay(const Canvas& canvas, const Ray& ray);

// A view of the world: where the eye is, where it looks, its lens and its size in pixels.
struct ViewCamera {
    Vector3 position{0, 1.6f, 0};
    Quaternion rotation{1, 0, 0, 0};
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.05f, farClip = 1000;
    float width = 1280, height = 720;  // pixels

    glm::mat4 View() const;
    glm::mat4 Projection() const;
    // Projection() * View(), worked out once for the same fields: many parts project through the
    // one view each frame.
    glm::mat4 ViewProjection() const;
    // The ray from the eye through a pixel (from the bottom-left, y up).
    Ray RayThrough(const Vector2& pixel) const;
    // The pixel a world point shows at; none behind the eye.
    std::optional<Vector2> PixelOf(const Vector3& point) const;
};

// The main camera's view (or a default eye at 1.6 m when there is none) at that size.
ViewCamera MainViewCamera(const World& world, float view_width, float view_height);

// The element's rectangle on the view in pixels: the overlay's layout scaled, or the bounding box
// of a world-space element's projected corners (none when a corner lies behind the eye).
std::optional<ScreenRect> ViewRectOf(const ShownElement& element, const ViewCamera& view);

namespace shown_ui_detail {

// Whether the canvas has no canvas above it (a nested canvas is drawn as part of its top one).
bool IsTopCanvas(const Canvas& canvas);

// Every child is walked into; a walk may pass over subtrees that matter not to it.
struct WalkAll {
    bool operator()(const GameObject&) const { return true; }
};

template <typename Visit, typename Keep = WalkAll>
void Walk(const GameObject& object, const ShownElement& parent, const ScreenRect& container,
          const ScreenRect& whole, Visit& visit, const Keep& keep = {}) {
    ShownElement element = parent;
    element.object = &object;
    if (const auto* group = object.GetComponent<CanvasGroup>()) {
        element.alpha *= group->alpha;
        if (!group->interactable || !group->blocksRaycasts)
            element.raycastTarget = false;
    }
    if (element.alpha <= 0)
        return;
    ScreenRect inner = container;
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        // A nested canvas spans the overlay (or, in world space, stands on its own origin).
        if (const auto* nested = object.GetComponent<Canvas>())
            element.layout = nested->renderMode != Canvas::RenderMode::WorldSpace
                                 ? whole
                                 : PlaceRectIn(*rect, {});
        else
            element.layout = PlaceRectIn(*rect, container);
        inner = element.layout;
        visit(static_cast<const ShownElement&>(element));
    }
    const Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        const GameObject& child = t.GetChild(i)->GetGameObject();
        if (child.ActiveSelf() && !child.IsDestroyPending() && keep(child))
            Walk(child, element, inner, whole, visit, keep);
    }
}

// The walk of a shown top canvas whose own group and rectangle (either may be none) are known,
// into the children `keep` takes.
template <typename Visit, typename Keep = WalkAll>
void WalkTopCanvas(const Canvas& canvas, const CanvasGroup* group, const RectTransform* rect,
                   float view_width, float view_height, Visit& visit, const Keep& keep = {}) {
    const GameObject& root = canvas.GetGameObject();
    ShownElement top;
    top.canvas = &canvas;
    top.overlay = canvas.renderMode != Canvas::RenderMode::WorldSpace;
    // An overlay fills the view in reference units; a world-space canvas is its own rectangle,
    // centred on its object.
    ScreenRect whole{};
    if (top.overlay) {
        const float scale = OverlayScale(view_width, view_height);
        whole = {0, 0, view_width / scale, view_height / scale};
    }
    top.object = &root;
    if (group) {
        top.alpha = group->alpha;
        top.raycastTarget = group->interactable && group->blocksRaycasts;
    }
    if (top.alpha <= 0)
        return;
    if (rect) {
        top.layout = top.overlay ? whole : PlaceRectIn(*rect, {});
        visit(static_cast<const ShownElement&>(top));
    } else {
        top.layout = whole;
    }
    const Transform& t = root.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        const GameObject& child = t.GetChild(i)->GetGameObject();
        if (child.ActiveSelf() && !child.IsDestroyPending() && keep(child))
            Walk(child, top, top.layout, whole, visit, keep);
    }
}

}  // namespace shown_ui_detail

template <typename Visit>
void ForEachShownElementOf(const Canvas& canvas, float view_width, float view_height,
                           Visit&& visit) {
    const GameObject& root = canvas.GetGameObject();
    if (!root.ActiveInHierarchy() || root.IsDestroyPending() || !canvas.Enabled())
        return;
    shown_ui_detail::WalkTopCanvas(canvas, root.GetComponent<CanvasGroup>(),
                                   root.GetComponent<RectTransform>(), view_width, view_height,
                                   visit);
}

template <typename Visit>
void ForEachShownElement(const World& world, float view_width, float view_height, Visit&& visit) {
    for (const Canvas* canvas : world.FindObjectsOfType<Canvas>()) {
        if (shown_ui_detail::IsTopCanvas(*canvas))
            ForEachShownElementOf(*canvas, view_width, view_height, visit);
    }
}

}  // namespace engine
