// Small builders the screen composers share: a UI element under a parent and a text label.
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

inline engine::Text* Label(engine::World& world, std::string_view name, engine::GameObject& parent,
                           std::string_view text) {
    auto* label = UiObject(world, name, parent)->AddComponent<engine::Text>();
    label->SetText(std::string(text));
    return label;
}

}  // namespace orvana::screens
