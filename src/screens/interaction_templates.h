// The built-in resources the viewer screens use: the object templates of the interaction kinds
// 0 to 7 under their resource paths, and the default sky material "Skybox/Materials/Sky".
#pragma once

#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace orvana {

// Registers every interaction template with the world and the default sky material.
void RegisterInteractionTemplates(engine::World& world);

// Shows a placed interaction's name where its template has room for it: the information card's
// title, the caption under a video's, a 360 video's or a portal's marker (hidden without a name).
void ShowInteractionName(engine::GameObject& copy, int kind, std::string_view name);

}  // namespace orvana
