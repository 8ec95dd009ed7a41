// The geometry behind the shown-UI walk: placing a rectangle in its parent's, the canvas plane a
// ray meets, and the view a camera gives.
#include "engine/ui/shown_ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/camera.h"

namespace engine {
namespace shown_ui_detail {

// Decides which canvases start a draw walk, looks up one object's place in that walk, and carries
// positions between canvas units, world metres and view pixels. WorldCanvasMatrix takes canvas
// units to the world; CanvasPointOnRay inverts it to meet a ray, and ViewRectOf applies it before
// projecting corners. RayThrough turns a pixel into a world ray and PixelOf turns a world point
// back into a pixel, both through the view's ViewProjection. MainViewCamera fills such a view from
// a camera.
bool IsTopCanvas(const Canvas& canvas) {
    for (const Transform* up = canvas.GetTransform().Parent(); up; up = up->Parent()) {
        if (up->GetGameObject().GetComponent<Canvas>())
            return false;
    }
    return true;
}

}  // namespace shown_ui_detail

std::optional<ShownElement> ShownElementOf(const World& world, float view_width, float view_height,
                                           const GameObject& object) {
    std::optional<ShownElement> shown;
    if (!object.ActiveInHierarchy())
        return shown;
    // The walk has no early end, so it goes on after the object is found. An object it never
    // visits, such as one below a group of alpha 0, leaves the result empty.
    ForEachShownElement(world, view_width, view_height, [&](const ShownElement& element) {
        if (element.object == &object)
            shown = element;
    });
    return shown;
}

glm::mat4 WorldCanvasMatrix(const Canvas& canvas) {
    return canvas.GetTransform().LocalToWorldMatrix() *
           glm::scale(glm::mat4(1), glm::vec3(kWorldCanvasMetresPerUnit));
}

std::optional<std::pair<Vector2, float>> CanvasPointOnRay(const Canvas& canvas, const Ray& ray) {
    const glm::mat4 to_world = WorldCanvasMatrix(canvas);
    const glm::mat4 to_canvas = glm::inverse(to_world);
    // The ray in canvas units: the canvas lies in its plane z = 0.
    const glm::vec4 origin = to_canvas * glm::vec4(ray.origin, 1);
    // With w = 0 the canvas's position does not shift the direction. Origin and direction pass
    // through the same matrix, so t is the same along the world ray: 2 m in front of a canvas at
    // scale 1, origin.z = -200 and direction.z = 100 give t = 2.
    const glm::vec4 direction = to_canvas * glm::vec4(ray.direction, 0);
    if (std::fabs(direction.z) < 1e-9f)
        return std::nullopt;
    const float t = -origin.z / direction.z;
    // The negated test turns away NaN as well as a plane behind the origin.
    if (!(t >= 0) || !std::isfinite(t))
        return std::nullopt;
    const glm::vec4 local = origin + direction * t;
    // Measured in the world, so the distance is in metres whatever the length of ray.direction.
    // The plane has no edges here: the caller must check the point against a rectangle.
    const Vector3 hit = Vector3(to_world * glm::vec4(local.x, local.y, 0, 1));
    return std::make_pair(Vector2{local.x, local.y}, glm::length(hit - ray.origin));
}

glm::mat4 ViewCamera::View() const {
    return glm::inverse(glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation));
}

glm::mat4 ViewCamera::Projection() const {
    const float aspect = height > 0 ? width / height : 1.0f;
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Ray ViewCamera::RayThrough(const Vector2& pixel) const {
    const glm::mat4 inverse = glm::inverse(ViewProjection());
    const float x = width > 0 ? pixel.x / width * 2 - 1 : 0;
    const float y = height > 0 ? pixel.y / height * 2 - 1 : 0;
    const glm::vec4 near_point = inverse * glm::vec4(x, y, -1, 1);
    const glm::vec4 far_point = inverse * glm::vec4(x, y, 1, 1);
    const Vector3 a = Vector3(near_point) / near_point.w;
    const Vector3 b = Vector3(far_point) / far_point.w;
    const Vector3 direction = b - a;
    const float length = glm::length(direction);
    return {position, length > 0 ? direction / length : rotation * math::Forward};
}

std::optional<Vector2> ViewCamera::PixelOf(const Vector3& point) const {
    const glm::vec4 clip = ViewProjection() * glm::vec4(point, 1);
    // For a perspective view w is the depth in front of the eye; dividing by zero or a negative w
    // would give a false pixel. A point beside the view still gets a pixel, outside 0 to width or
    // height.
    if (clip.w <= 1e-6f)
        return std::nullopt;
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    return Vector2{(x + 1) / 2 * width, (y + 1) / 2 * height};
}

ViewCamera MainViewCamera(const World& world, float view_width, float view_height) {
    ViewCamera view;
    view.width = view_width;
    view.height = view_height;
    const Camera* camera = Camera::Main(world);
    // Without a main camera any camera found serves; with none at all the defaults of ViewCamera
    // stay, at the given size.
    if (!camera)
        camera = world.FindObjectOfType<Camera>();
    if (camera) {
        const Transform& t = camera->GetTransform();
        view.position = t.Position();
        view.rotation = t.Rotation();
        view.fieldOfView = camera->fieldOfView;
        view.nearClip = camera->nearClipPlane;
        view.farClip = camera->farClipPlane;
    }
    return view;
}

std::optional<ScreenRect> ViewRectOf(const ShownElement& element, const ViewCamera& view) {
    const ScreenRect& r = element.layout;
    if (element.overlay) {
        const float scale = OverlayScale(view.width, view.height);
        return ScreenRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    }
    const glm::mat4 to_world = WorldCanvasMatrix(*element.canvas);
    constexpr float kFar = std::numeric_limits<float>::infinity();
    float min_x = kFar, min_y = kFar, max_x = -kFar, max_y = -kFar;
    // All four corners are needed because a turned canvas projects to a slanted shape, whose
    // extremes can be at any of them.
    for (const Vector2 corner :
         {Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x, r.y + r.height},
          Vector2{r.x + r.width, r.y + r.height}}) {
        const auto pixel = view.PixelOf(Vector3(to_world * glm::vec4(corner, 0, 1)));
        if (!pixel)
            return std::nullopt;
        min_x = std::min(min_x, pixel->x);
        min_y = std::min(min_y, pixel->y);
        max_x = std::max(max_x, pixel->x);
        max_y = std::max(max_y, pixel->y);
    }
    return ScreenRect{min_x, min_y, max_x - min_x, max_y - min_y};
}

}  // namespace engine
