/*
 * Looks up the render settings held in the world's run state.
 */
#include "engine/render/renderer.h"

#include "engine/core/world.h"

namespace engine {

RenderSettings& RenderSettings::Of(const World& world) {
    return world.RunState<RenderSettings>();
}

}  // namespace engine
