// The download speed display of the viewer screens: the archive loader finds it by its object
// name ("NetworkConnectionInfo") and feeds it the measured speed while archives download.
#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace orvana {

// Builds the display, with its speed text and its warning text (off until a slow or unstable
// speed shows), under `parent`.
void ComposeNetworkConnectionInfo(engine::World& world, engine::GameObject& parent);

}  // namespace orvana
