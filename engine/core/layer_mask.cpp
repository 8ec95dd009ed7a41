// The layer-name table: the four layers the system names, the rest unnamed.
#include "engine/core/layer_mask.h"

#include <array>

namespace engine {
namespace {

// Layer names sit in a table built at compile time and indexed by layer number, where an unnamed
// layer keeps an empty view. Masks are made by turning each name into its number and that into a
// bit.
constexpr std::array<std::string_view, LayerMask::kLayerCount> kLayerNames = [] {
    std::array<std::string_view, LayerMask::kLayerCount> names{};
    names[LayerMask::kDefault] = "Default";
    names[LayerMask::kIgnoreRaycast] = "Ignore Raycast";
    names[LayerMask::kUI] = "UI";
    names[LayerMask::kPhysicIgnored] = "PhysicIgnored";
    return names;
}();

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots are empty views too, so an empty name would otherwise match layer 1.
    if (name.empty())
        return -1;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (kLayerNames[layer] == name)
            return layer;
    }
    return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < kLayerCount ? kLayerNames[layer] : std::string_view{};
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names)
        mask.value |= Of(NameToLayer(name)).value;
    return mask;
}

}  // namespace engine
