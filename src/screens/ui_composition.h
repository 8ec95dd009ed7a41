// Small builders the screen composers share: a UI element under a parent, its place, and a text
// label.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace orvana::screens {

// An object with a rectangle under `parent`, shown or hidden from the start.
inline engine::GameObject* UiObject(engine::World& world, std::string_view name,
                                    engine::GameObject& parent, bool active = true) {
    engine::GameObject* object = world.CreateGameObject(std::string(name), &parent.GetTransform());
    object->AddComponent<engine::RectTransform>();
    object->SetActive(active);
    return object;
}

// Puts an element at (x, y) from its parent's centre with the given size.
inline engine::GameObject* Place(engine::GameObject* object, float x, float y, float width,
                                 float height) {
    if (auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr) {
        rect->anchoredPosition = {x, y};
        rect->sizeDelta = {width, height};
    }
    return object;
}

// Docks an element at a point of its parent's rectangle (0 to 1 each way from the bottom-left,
// the element's own matching point on it), `offset` away, with the given size.
inline engine::GameObject* Dock(engine::GameObject* object, engine::Vector2 corner,
                                engine::Vector2 offset, engine::Vector2 size) {
    if (auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr) {
        rect->anchor = corner;
        rect->pivot = corner;
        rect->anchoredPosition = offset;
        rect->sizeDelta = size;
    }
    return object;
}

// Places a control and stretches its captions (the texts of its direct children) over it.
inline engine::GameObject* PlaceControl(engine::GameObject* object, float x, float y, float width,
                                        float height) {
    Place(object, x, y, width, height);
    if (!object)
        return object;
    const engine::Transform& transform = object->GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        engine::GameObject& caption = transform.GetChild(i)->GetGameObject();
        if (caption.GetComponent<engine::Text>())
            Place(&caption, 0, 0, width, height);
    }
    return object;
}

inline engine::Text* Label(engine::World& world, std::string_view name, engine::GameObject& parent,
                           std::string_view text) {
    auto* label = UiObject(world, name, parent)->AddComponent<engine::Text>();
    label->SetText(std::string(text));
    return label;
}

}  // namespace orvana::screens
