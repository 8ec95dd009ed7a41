#include "engine/render/renderer.h"

namespace engine {

std::shared_ptr<const Material> RenderSettings::skybox;

}  // namespace engine
