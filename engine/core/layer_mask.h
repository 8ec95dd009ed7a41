// Named layers of scene objects and masks over them. A scene object sits on one of 32 layers
// (`GameObject::Layer()`); a mask holds one bit per layer and selects what a ray cast sees.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

struct LayerMask {
    static constexpr int kLayerCount = 32;

    // Layers with a name; every other number up to 31 is a valid layer without one.
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;  // never seen by casts that use the default mask
    static constexpr int kUI = 5;
    static constexpr int kPhysicIgnored = 8;  // placed objects that take no part in physics

    std::uint32_t value = 0;

    // The layer named so, or -1.
    static int NameToLayer(std::string_view name);
    // The name of a layer; empty for an unnamed layer or a number outside 0 to 31.
    static std::string_view LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static constexpr LayerMask Of(int layer) {
        return {layer >= 0 && layer < kLayerCount ? std::uint32_t{1} << layer : 0u};
    }
    static constexpr LayerMask Everything() { return {~std::uint32_t{0}}; }
    // What a cast sees when given no mask: every layer but "Ignore Raycast".
    static constexpr LayerMask DefaultRaycastLayers() {
        return {~(std::uint32_t{1} << kIgnoreRaycast)};
    }

    constexpr bool Contains(int layer) const { return (value & Of(layer).value) != 0; }
    constexpr LayerMask operator|(LayerMask other) const { return {value | other.value}; }
    constexpr LayerMask operator~() const { return {~value}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
