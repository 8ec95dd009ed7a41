// The pointer's hit test: one walk over the shown UI (overlays by pixel, world-space canvases by
// the ray's point on their plane), then the collision world.
#include "engine/ui/pointer_raycast.h"

#include <typeinfo>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/services/vr_device.h"
#include "engine/ui/pointer_events.h"

namespace engine {
namespace {

// `object` or the nearest of its parents with an enabled component of one of `roles`.
GameObject* NearestWithPointerRole(GameObject* object, unsigned roles) {
    for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
        if (HasEnabledPointerRole(t->GetGameObject(), roles))
            return &t->GetGameObject();
    }
    return nullptr;
}

// Where `point` lies in `rect`, 0 to 1 each way from its bottom-left.
Vector2 PointerLocalIn(const ScreenRect& rect, const Vector2& point) {
    return {rect.width > 0 ? (point.x - rect.x) / rect.width : 0.5f,
            rect.height > 0 ? (point.y - rect.y) / rect.height : 0.5f};
}

// The UI half of the hit test: the topmost overlay element under the pixel, else the element of
// the nearest world-space canvas the ray meets.
PointerHit RaycastShownUi(const World& world, const ViewCamera& view, const Ray& ray,
                          std::optional<Vector2> pixel, float max_distance) {
    PointerHit overlay, on_world;
    const Canvas* world_canvas = nullptr;  // the canvas `on_world` lies on
    const Canvas* plane_canvas = nullptr;  // the canvas whose plane `on_plane` is
    std::optional<std::pair<Vector2, float>> on_plane;
    ForEachShownElement(world, view.width, view.height, [&](const ShownElement& element) {
        if (!TakesPointer(element))
            return;
        GameObject* object = const_cast<GameObject*>(element.object);
        if (element.overlay) {
            if (!pixel)
                return;
            const auto rect = ViewRectOf(element, view);
            if (rect && rect->Contains(*pixel))  // drawn later, on top
                overlay = {PointerHit::Kind::Overlay, object, PointerLocalIn(*rect, *pixel), 0};
            return;
        }
        if (element.canvas != plane_canvas) {
            plane_canvas = element.canvas;
            on_plane = CanvasPointOnRay(*element.canvas, ray);
        }
        if (!on_plane || on_plane->second > max_distance ||
            !element.layout.Contains(on_plane->first))
            return;
        // On one canvas the element drawn later is on top; of two canvases the nearer.
        if (on_world.kind == PointerHit::Kind::None || element.canvas == world_canvas ||
            on_plane->second < on_world.distance) {
            on_world = {PointerHit::Kind::WorldCanvas, object,
                        PointerLocalIn(element.layout, on_plane->first), on_plane->second};
            world_canvas = element.canvas;
        }
    });
    return overlay.kind != PointerHit::Kind::None ? overlay : on_world;
}

}  // namespace

unsigned PointerRolesOf(const Component& component) {
    // Keyed by the type's identity; the pointer runs on the main thread only.
    static std::unordered_map<const std::type_info*, unsigned> known;
    auto [entry, added] = known.try_emplace(&typeid(component), 0u);
    if (added) {
        const Component* c = &component;
        entry->second = (dynamic_cast<const Selectable*>(c) ? kPointerControl : 0u) |
                        (dynamic_cast<const IPointerPressHandler*>(c) ? kPointerPress : 0u) |
                        (dynamic_cast<const IPointerClickHandler*>(c) ? kPointerClick : 0u) |
                        (dynamic_cast<const IDragHandler*>(c) ? kPointerDrag : 0u) |
                        (dynamic_cast<const IPointerHoverHandler*>(c) ? kPointerHover : 0u) |
                        (dynamic_cast<const Image*>(c) ? kPointerImage : 0u) |
                        (dynamic_cast<const RawImage*>(c) ? kPointerRawImage : 0u);
    }
    return entry->second;
}

bool HasEnabledPointerRole(const GameObject& object, unsigned roles) {
    for (const auto& component : object.Components()) {
        if (component->Enabled() && (PointerRolesOf(*component) & roles))
            return true;
    }
    return false;
}

bool TakesPointer(const ShownElement& element) {
    if (!element.raycastTarget)
        return false;
    for (const auto& component : element.object->Components()) {
        const unsigned roles = PointerRolesOf(*component);
        if (!roles || !component->Enabled())
            continue;
        if (roles & (kPointerControl | kPointerPress | kPointerClick | kPointerDrag))
            return true;
        if ((roles & kPointerImage) && static_cast<const Image*>(component.get())->raycastTarget)
            return true;
        if ((roles & kPointerRawImage) &&
            static_cast<const RawImage*>(component.get())->raycastTarget)
            return true;
    }
    return false;
}

ViewCamera PointerView(const World& world) {
    const Input& input = world.GetInput();
    const auto width = static_cast<float>(input.ScreenWidth());
    const auto height = static_cast<float>(input.ScreenHeight());
    return MainViewCamera(world, VrDevice::Stereo() ? width / 2 : width, height);
}

PointerHit RaycastPointer(World& world, const ViewCamera& view, const Ray& ray,
                          std::optional<Vector2> pixel, float max_distance) {
    PointerHit hit = RaycastShownUi(world, view, ray, pixel, max_distance);
    if (hit.OnUi())
        return hit;
    RaycastHit scene;
    if (PhysicsWorld::Of(world).Raycast(ray, scene, max_distance)) {
        if (GameObject* object = scene.GetGameObject())
            return {PointerHit::Kind::Collider, object, {0.5f, 0.5f}, scene.distance};
    }
    return {};
}

PointerHit RaycastPointerAt(World& world, const ViewCamera& view, const Vector2& pixel) {
    return RaycastPointer(world, view, view.RayThrough(pixel), pixel, view.farClip);
}

bool RayRestsOnUi(World& world, const Ray& ray) {
    const ViewCamera view = PointerView(world);
    std::optional<Vector2> pixel;
    if (glm::length(ray.origin - view.position) < 1e-3f && glm::length(ray.direction) > 0)
        pixel = view.PixelOf(ray.origin + glm::normalize(ray.direction));
    return RaycastShownUi(world, view, ray, pixel, view.farClip).OnUi();
}

GameObject* PressTargetOf(GameObject* object) {
    return NearestWithPointerRole(object, kPointerControl | kPointerPress | kPointerClick);
}

PointerReach ReachOf(World& world, const ViewCamera& view, const ShownElement& element,
                     std::optional<Vector2> place) {
    static const std::vector<Vector2> kPlaces = [] {
        std::vector<Vector2> places{{0.5f, 0.5f}};
        for (float v : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
            for (float u : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
                places.emplace_back(u, v);
        return places;
    }();
    PointerReach reach;
    const auto rect = ViewRectOf(element, view);
    if (!rect)
        return reach;
    GameObject* target = const_cast<GameObject*>(element.object);
    bool first = true;
    for (const Vector2 at : place ? std::vector<Vector2>{*place} : kPlaces) {
        Vector2 pixel;
        Vector3 point{0, 0, 0};
        if (element.overlay) {
            pixel = {rect->x + at.x * rect->width, rect->y + at.y * rect->height};
        } else {
            const ScreenRect& r = element.layout;
            point = Vector3(WorldCanvasMatrix(*element.canvas) *
                            glm::vec4(r.x + at.x * r.width, r.y + at.y * r.height, 0, 1));
            const auto projected = view.PixelOf(point);
            if (!projected)
                continue;
            pixel = *projected;
        }
        if (pixel.x < 0 || pixel.y < 0 || pixel.x > view.width || pixel.y > view.height)
            continue;
        const PointerHit hit = RaycastPointerAt(world, view, pixel);
        if (PressTargetOf(hit.object) == target || DragTargetOf(hit.object) == target) {
            reach.pixel = pixel;
            reach.point = point;
            return reach;
        }
        if (first)
            reach.covering = hit.object;
        first = false;
    }
    return reach;
}

GameObject* DragTargetOf(GameObject* object) {
    return NearestWithPointerRole(object, kPointerDrag);
}

}  // namespace engine
