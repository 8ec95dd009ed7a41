// The first active, enabled reticle is the one shown; a second one on a screen is never drawn.
#include "engine/ui/gaze_reticle.h"

#include "engine/core/world.h"

namespace engine {

const GazeReticle* GazeReticle::Shown(const World& world) {
    for (const GazeReticle* reticle : world.FindObjectsOfType<GazeReticle>()) {
        if (reticle->IsActiveAndEnabled())
            return reticle;
    }
    return nullptr;
}

}  // namespace engine
