// Built-in materials by resource path ("Skybox/Materials/Sky"), the material counterpart of the
// world's object templates: registered per world, by the screens layer when it registers the
// templates.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/renderer.h"

namespace engine {

class MaterialResources {
public:
    static void Register(World& world, std::string path, std::shared_ptr<const Material> material);
    // The material registered in `world` under `path`, or none.
    static std::shared_ptr<const Material> Load(const World& world, std::string_view path);
};

}  // namespace engine
