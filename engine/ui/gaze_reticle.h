// The mark at the view's centre that shows where the gaze rests. While one is active the window
// draws it over the view in every viewing mode (in each eye in the headset): a small ring, larger
// and in the accent colour while `hovering`, which the pointer sets while the gaze rests on
// something that reacts to it.
#pragma once

#include "engine/core/component.h"

namespace engine {

class World;

class GazeReticle : public Component {
public:
    // The ring's outer radius as a share of the view's height, at rest and while hovering.
    static constexpr float kRadiusShare = 0.012f;
    static constexpr float kHoverGrowth = 1.6f;

    bool hovering = false;

    // The active, enabled reticle of the world; none when no screen shows one.
    static const GazeReticle* Shown(const World& world);
};

}  // namespace engine
