// The screen's event system is found by type, as there is one per screen.
#include "engine/ui/event_system.h"

#include "engine/core/world.h"

namespace engine {

EventSystem* EventSystem::Current(const World& world) {
    return world.FindObjectOfType<EventSystem>();
}

}  // namespace engine
