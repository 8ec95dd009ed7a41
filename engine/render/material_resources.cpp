// The registry is per-run state of the world, so each world has its own materials.
#include "engine/render/material_resources.h"

#include <map>

#include "engine/core/world.h"

namespace engine {
namespace {

// The transparent std::less<> lets Load search with a string_view without building a string.
struct MaterialRegistry {
    std::map<std::string, std::shared_ptr<const Material>, std::less<>> materials;
};

}  // namespace

void MaterialResources::Register(World& world, std::string path,
                                 std::shared_ptr<const Material> material) {
    // Registering a path again replaces its material; holders of the old one keep it alive.
    world.RunState<MaterialRegistry>().materials[std::move(path)] = std::move(material);
}

std::shared_ptr<const Material> MaterialResources::Load(const World& world, std::string_view path) {
    const auto& materials = world.RunState<MaterialRegistry>().materials;
    auto it = materials.find(path);
    return it == materials.end() ? nullptr : it->second;
}

}  // namespace engine
