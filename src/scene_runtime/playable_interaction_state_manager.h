// Only one "playable" interaction (an info popup with narration, a flat video) plays at a time:
// starting one stops the one before.
#pragma once

#include "engine/core/handle.h"
#include "src/scene_runtime/scene_instance.h"

namespace orvana {

class PlayableInteraction {
public:
    virtual ~PlayableInteraction() = default;
    virtual void StopInteraction() = 0;
};

class PlayableInteractionStateManager : public SceneInstance<PlayableInteractionStateManager> {
public:
    // Stops the last playable interaction (also when it is `interaction` itself), then remembers
    // `interaction`, which must be a component.
    void ChangeInteraction(PlayableInteraction* interaction);
    // Forgets the last one without stopping it.
    void ClearLastInteraction() { lastPlayableInteraction = nullptr; }
    PlayableInteraction* LastPlayableInteraction() const;

private:
    engine::Handle<engine::Component> lastPlayableInteraction;
};

}  // namespace orvana
