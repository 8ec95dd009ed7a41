// The viewer screen's objects for the populated scene: the state machine, the archive loader,
// the sky loader and gallery sphere, the music object, the object and interaction containers
// with their counters, the name translations and the interaction facades, and the load chain's
// steps that they serve.
#pragma once

namespace engine {
class World;
}

namespace orvana {

class LoadAssetsFromPersistenceFile;
struct ViewerScreen;

// Builds those objects and wires them into the load driver before it wakes.
void ComposeScenePlacement(engine::World& world, const ViewerScreen& screen,
                           LoadAssetsFromPersistenceFile& loader);

}  // namespace orvana
