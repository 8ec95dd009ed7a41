// The last playable interaction is kept by handle, so one destroyed meanwhile is not stopped.
#include "src/scene_runtime/playable_interaction_state_manager.h"

namespace orvana {

PlayableInteraction* PlayableInteractionStateManager::LastPlayableInteraction() const {
    return dynamic_cast<PlayableInteraction*>(lastPlayableInteraction.Get());
}

void PlayableInteractionStateManager::ChangeInteraction(PlayableInteraction* interaction) {
    if (PlayableInteraction* last = LastPlayableInteraction())
        last->StopInteraction();
    lastPlayableInteraction = dynamic_cast<engine::Component*>(interaction);
}

}  // namespace orvana
