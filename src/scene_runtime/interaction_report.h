// What happens to interactions, for observers outside the scene (the headless driver): an
// activation by the pointer, an arrival at a stand point, a portal confirmed, a popup opened or
// closed. Each behaviour reports with one call; the observer maps the object to its scene id.
#pragma once

#include <string_view>

#include "engine/core/event.h"

namespace engine {
class GameObject;
}

namespace orvana {

// Raised with the interaction's scene object (the placed copy or a child of it) and the action
// ("activated", "arrived", ...).
engine::Event<engine::GameObject&, std::string_view>& InteractionActions();

inline void ReportInteractionAction(engine::GameObject& interaction, std::string_view action) {
    InteractionActions().Invoke(interaction, action);
}

}  // namespace orvana
