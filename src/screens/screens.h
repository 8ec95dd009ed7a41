// Every screen composition of the viewer, registered with the world by name.
#pragma once

namespace engine {
class World;
}

namespace orvana {

// Registers the composer of every screen built so far; a screen without one opens empty.
void RegisterScreens(engine::World& world);

}  // namespace orvana
