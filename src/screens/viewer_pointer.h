// The viewer screen's pointer: the player's gaze and tap components, the dwell circle's canvas,
// the one-playable-at-a-time manager, the music's ducking manager and the UI highlight.
#pragma once

namespace engine {
class AudioSource;
class GameObject;
class World;
}  // namespace engine

namespace orvana {

struct ViewerScreen;

// Adds the pointer's components to `player` and builds the objects beside it; `music` is the
// background music's source that the ducking manager fades.
void ComposeViewerPointer(engine::World& world, const ViewerScreen& screen,
                          engine::GameObject& player, engine::AudioSource* music);

}  // namespace orvana
