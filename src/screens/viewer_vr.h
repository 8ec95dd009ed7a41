// The viewer screen's viewing-mode objects: the main camera on the player with its rotation
// components and their selector, the headset switch of the headset screen, the switch behind the
// ground menu's headset item, the light the window draws with, and keyboard navigation.
#pragma once

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace orvana {

class LoadAssetsFromPersistenceFile;
struct ViewerScreen;

void ComposeViewerVr(engine::World& world, const ViewerScreen& screen, engine::GameObject& player,
                     engine::GameObject& light, LoadAssetsFromPersistenceFile& loader);

}  // namespace orvana
