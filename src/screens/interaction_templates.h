// The built-in resources the viewer screens use: the object templates of the interaction kinds
// 0 to 7 under their resource paths, and the default sky material "Skybox/Materials/Sky".
#pragma once

namespace engine {
class World;
}

namespace orvana {

// Registers every interaction template with the world and the default sky material.
void RegisterInteractionTemplates(engine::World& world);

}  // namespace orvana
