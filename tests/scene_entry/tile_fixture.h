// The tile grid's templates (the shared-scene tile and the older scene list build on them), for
// tests.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/scene_entry/shared_content_loader.h"

namespace orvana::testing {

// The tile grid's column and item templates (ContentLoader's paths): an item with its button,
// "Caption/Text", "Caption/AuthorPhoto" and "Screens".
inline void RegisterTileTemplates(engine::World& world) {
    world.RegisterTemplate(std::string(ContentLoader::kColumnTemplate),
                           [](engine::World& w) { return w.CreateGameObject("Column"); });
    world.RegisterTemplate(std::string(ContentLoader::kItemTemplate), [](engine::World& w) {
        engine::GameObject* item = w.CreateGameObject("Item");
        item->AddComponent<engine::Button>();
        engine::GameObject* caption = w.CreateGameObject("Caption", &item->GetTransform());
        w.CreateGameObject("Text", &caption->GetTransform())->AddComponent<engine::Text>();
        w.CreateGameObject("AuthorPhoto", &caption->GetTransform())->AddComponent<engine::Image>();
        w.CreateGameObject("Screens", &item->GetTransform())->AddComponent<engine::Image>();
        return item;
    });
}

}  // namespace orvana::testing
