// The scene's render settings are per-run state of its world.
#include "engine/render/renderer.h"

#include "engine/core/world.h"

namespace engine {

RenderSettings& RenderSettings::Of(const World& world) {
    return world.RunState<RenderSettings>();
}

}  // namespace engine
