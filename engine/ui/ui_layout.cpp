#include "engine/ui/ui_layout.h"

#include "engine/core/game_object.h"

namespace engine {
namespace {

ScreenRect Placed(const RectTransform& rect, const ScreenRect& parent) {
    const Vector2 at =
        Vector2{parent.x + parent.width * rect.anchor.x, parent.y + parent.height * rect.anchor.y} +
        rect.anchoredPosition;
    return {at.x - rect.sizeDelta.x * rect.pivot.x, at.y - rect.sizeDelta.y * rect.pivot.y,
            rect.sizeDelta.x, rect.sizeDelta.y};
}

}  // namespace

ScreenRect ContainerRectOf(const GameObject& object, float screen_width, float screen_height) {
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        if (canvas->renderMode != Canvas::RenderMode::WorldSpace)
            return {0, 0, screen_width, screen_height};
        const RectTransform* own = object.GetComponent<RectTransform>();
        return own ? Placed(*own, {}) : ScreenRect{};
    }
    if (const RectTransform* own = object.GetComponent<RectTransform>())
        return CanvasRectOf(*own, screen_width, screen_height);
    const Transform* parent = object.GetTransform().Parent();
    return parent ? ContainerRectOf(parent->GetGameObject(), screen_width, screen_height)
                  : ScreenRect{0, 0, screen_width, screen_height};
}

ScreenRect CanvasRectOf(const RectTransform& rect, float screen_width, float screen_height) {
    const GameObject& object = rect.GetGameObject();
    if (object.GetComponent<Canvas>())
        return ContainerRectOf(object, screen_width, screen_height);
    const Transform* parent = object.GetTransform().Parent();
    const ScreenRect outer =
        parent ? ContainerRectOf(parent->GetGameObject(), screen_width, screen_height)
               : ScreenRect{0, 0, screen_width, screen_height};
    return Placed(rect, outer);
}

}  // namespace engine
