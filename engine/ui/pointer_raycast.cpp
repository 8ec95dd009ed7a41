// The pointer's hit test: one walk over the shown UI (overlays by pixel, world-space canvases by
// the ray's point on their plane), then the collision world. The walk visits only the canvases
// that hold something the pointer can take and that the ray reaches.
#include "engine/ui/pointer_raycast.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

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

// What makes an element take the pointer, whatever its settings and switches.
constexpr unsigned kTakingRoles = kPointerControl | kPointerPress | kPointerClick | kPointerDrag |
                                  kPointerImage | kPointerRawImage;

// Adds to `taking` each object of the shown subtree whose own subtree holds a switched-on component
// that may take the pointer; whether the root is one. Children before their parent, with a stack
// of its own, as a tree may be as deep as a hostile model.
bool NoteTakingSubtrees(const GameObject& root, std::unordered_set<const GameObject*>& taking) {
    struct Entry {
        const GameObject* object;
        bool expanded;
    };
    std::vector<Entry> stack{{&root, false}};
    while (!stack.empty()) {
        const GameObject* object = stack.back().object;
        const Transform& t = object->GetTransform();
        if (!stack.back().expanded) {
            stack.back().expanded = true;
            for (std::size_t i = 0; i < t.ChildCount(); ++i) {
                const GameObject& child = t.GetChild(i)->GetGameObject();
                if (child.ActiveSelf() && !child.IsDestroyPending())
                    stack.push_back({&child, false});
            }
            continue;
        }
        stack.pop_back();
        bool takes = false;
        for (const auto& component : object->Components()) {
            if (component->Enabled() && (PointerRolesOf(*component) & kTakingRoles)) {
                takes = true;
                break;
            }
        }
        for (std::size_t i = 0; i < t.ChildCount() && !takes; ++i)
            takes = taking.contains(&t.GetChild(i)->GetGameObject());
        if (takes)
            taking.insert(object);
    }
    return taking.contains(&root);
}

// The shown top canvases that may hold an element taking the pointer, in the walk's order, with
// their own group and rectangle, and the objects below them whose subtrees may: most canvases of
// a lesson are captions or switched off, and most of a panel is text, which the hit test need
// not walk. Made again only when the world's activity or shape changed (World::ActivityChanges),
// as only those change the answer or which components an object has.
struct PointerCanvas {
    Handle<Canvas> canvas;
    Handle<CanvasGroup> group;
    Handle<RectTransform> rect;
};

struct PointerCanvases {
    bool made = false;
    std::uint64_t made_at = 0;
    std::vector<PointerCanvas> canvases;
    std::unordered_set<const GameObject*> taking;
};

const PointerCanvases& PointerCanvasesOf(const World& world) {
    PointerCanvases& known = world.RunState<PointerCanvases>();
    if (known.made && known.made_at == world.ActivityChanges())
        return known;
    known.canvases.clear();
    known.taking.clear();
    for (Canvas* canvas : world.FindObjectsOfType<Canvas>(true)) {
        const GameObject& root = canvas->GetGameObject();
        if (canvas->IsActiveAndEnabled() && !root.IsDestroyPending() &&
            shown_ui_detail::IsTopCanvas(*canvas) && NoteTakingSubtrees(root, known.taking))
            known.canvases.push_back(
                {canvas, root.GetComponent<CanvasGroup>(), root.GetComponent<RectTransform>()});
    }
    known.made = true;
    known.made_at = world.ActivityChanges();
    return known;
}

// The UI half of the hit test: the topmost overlay element under the pixel, else the element of
// the nearest world-space canvas the ray meets.
PointerHit RaycastShownUi(const World& world, const ViewCamera& view, const Ray& ray,
                          std::optional<Vector2> pixel, float max_distance) {
    PointerHit overlay, on_world;
    const PointerCanvases& known = PointerCanvasesOf(world);
    // A subtree with nothing that may take the pointer is passed over whole.
    const auto keep = [&known](const GameObject& child) { return known.taking.contains(&child); };
    for (const PointerCanvas& entry : known.canvases) {
        const Canvas* canvas = entry.canvas.Get();
        // Overlays are tested at a pixel only.
        if (!canvas || (canvas->renderMode != Canvas::RenderMode::WorldSpace && !pixel))
            continue;
        // A group on the canvas itself that hides it or lets rays through (a caption the gaze
        // passes) leaves nothing there to take the pointer.
        const CanvasGroup* group = entry.group.Get();
        if (group && (group->alpha <= 0 || !group->interactable || !group->blocksRaycasts))
            continue;
        // An object asked to be destroyed leaves the world's activity count as it was.
        const GameObject& root = canvas->GetGameObject();
        if (!root.ActiveInHierarchy() || root.IsDestroyPending() || !canvas->Enabled())
            continue;
        // The ray's point on a world-space canvas is found at its first element that takes the
        // pointer, so a canvas that shows none (a caption out of view) costs no more than its
        // walk; one the ray misses, or meets behind a nearer one, is passed over from there.
        std::optional<std::pair<Vector2, float>> on_plane;
        bool planed = false;
        auto visit = [&](const ShownElement& element) {
            if ((planed && !on_plane) || !TakesPointer(element))
                return;
            GameObject* object = const_cast<GameObject*>(element.object);
            if (element.overlay) {
                const auto rect = ViewRectOf(element, view);
                if (rect && rect->Contains(*pixel))  // drawn later, on top
                    overlay = {PointerHit::Kind::Overlay, object, PointerLocalIn(*rect, *pixel), 0};
                return;
            }
            if (!planed) {
                planed = true;
                on_plane = CanvasPointOnRay(*canvas, ray);
                // Of two canvases the nearer; on one the element drawn later is on top.
                if (on_plane &&
                    (on_plane->second > max_distance || (on_world.kind != PointerHit::Kind::None &&
                                                         !(on_plane->second < on_world.distance))))
                    on_plane.reset();
                if (!on_plane)
                    return;
            }
            if (element.layout.Contains(on_plane->first))
                on_world = {PointerHit::Kind::WorldCanvas, object,
                            PointerLocalIn(element.layout, on_plane->first), on_plane->second};
        };
        shown_ui_detail::WalkTopCanvas(*canvas, group, entry.rect.Get(), view.width, view.height,
                                       visit, keep);
    }
    return overlay.kind != PointerHit::Kind::None ? overlay : on_world;
}

}  // namespace

unsigned PointerRolesOf(const Component& component) {
    // By the concrete type's slot, its casts made on first sight; one table per thread, as the
    // world's own lookups by type keep.
    constexpr unsigned kUnknown = ~0u;
    thread_local std::vector<unsigned> known;
    const std::size_t slot = component.ConcreteTypeSlot();
    if (known.size() <= slot)
        known.resize(slot + 1, kUnknown);
    unsigned& roles = known[slot];
    if (roles == kUnknown) {
        const Component* c = &component;
        roles = (dynamic_cast<const Selectable*>(c) ? kPointerControl : 0u) |
                (dynamic_cast<const IPointerPressHandler*>(c) ? kPointerPress : 0u) |
                (dynamic_cast<const IPointerClickHandler*>(c) ? kPointerClick : 0u) |
                (dynamic_cast<const IDragHandler*>(c) ? kPointerDrag : 0u) |
                (dynamic_cast<const IPointerHoverHandler*>(c) ? kPointerHover : 0u) |
                (dynamic_cast<const Image*>(c) ? kPointerImage : 0u) |
                (dynamic_cast<const RawImage*>(c) ? kPointerRawImage : 0u);
    }
    return roles;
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
