// Built-in materials by resource path ("Skybox/Materials/Sky"), the material counterpart of the
// world's object templates. The screens layer registers them once at start.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/renderer.h"

namespace engine {

class MaterialResources {
public:
    static void Register(std::string path, std::shared_ptr<const Material> material);
    // The material registered under `path`, or none.
    static std::shared_ptr<const Material> Load(std::string_view path);
};

}  // namespace engine
