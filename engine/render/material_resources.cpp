#include "engine/render/material_resources.h"

#include <map>

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<const Material>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<const Material>, std::less<>> registry;
    return registry;
}

}  // namespace

void MaterialResources::Register(std::string path, std::shared_ptr<const Material> material) {
    Registry()[std::move(path)] = std::move(material);
}

std::shared_ptr<const Material> MaterialResources::Load(std::string_view path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : it->second;
}

}  // namespace engine
