// Fuzz target: the glTF binary model reader, and building a copy of what it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/model_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ModelLimits limits;
    limits.maxVertices = 1 << 18;
    limits.maxIndices = 1 << 20;
    limits.maxTexturePixels = 1 << 20;
    auto tmpl = engine::ModelLoader::LoadGlb(
        std::string_view(reinterpret_cast<const char*>(data), size), "Fuzz", nullptr, limits);
    if (tmpl) {
        engine::World world;
        world.Instantiate(*tmpl);
        world.Step();
    }
    return 0;
}
