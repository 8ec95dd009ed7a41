// The viewer screen's objects for the populated scene: the state machine, the archive loader,
// the sky loader and gallery sphere, the music object, the object and interaction containers
// with their counters, the name translations and the interaction facades.
#pragma once

namespace engine {
class World;
}

namespace orvana {

class LoadAssetsFromPersistenceFile;

// Registers the template the run's archive loader is made from, with its settings.
void RegisterArchiveLoaderTemplate(engine::World& world);

// Builds those objects and wires them into the load driver before it wakes.
void ComposeScenePlacement(engine::World& world, LoadAssetsFromPersistenceFile& loader);

}  // namespace orvana
