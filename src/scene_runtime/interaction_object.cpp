// The container's registry: interactions are kept by handle, so one destroyed meanwhile is passed
// over when all are shown or hidden.
#include "src/scene_runtime/interaction_object.h"

namespace orvana {

void InteractionObjectContainer::RegisterInteraction(engine::GameObject* interaction) {
    interactions_.emplace_back(interaction);
}

void InteractionObjectContainer::ActivateAll() {
    for (const auto& interaction : interactions_) {
        if (engine::GameObject* object = interaction.Get())
            object->SetActive(true);
    }
}

void InteractionObjectContainer::DeactivateAll() {
    for (const auto& interaction : interactions_) {
        if (engine::GameObject* object = interaction.Get())
            object->SetActive(false);
    }
}

}  // namespace orvana
