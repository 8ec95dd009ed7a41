// Model templates from glTF 2.0 binary files (.glb): the node tree with local transforms, mesh
// filters and renderers with their materials, skinned renderers for skinned nodes (bind pose),
// and an animator on the root when the file has animations (each clip also a bool parameter that
// poses it). The file is untrusted: headers, accessor ranges, indices, hierarchy and sizes are
// checked, and anything out of range refuses the model with an error text. tinygltf stays inside
// the source file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/world.h"

namespace engine {

struct ModelLimits {
    std::size_t maxVertices = std::size_t(1) << 22;  // over all meshes
    std::size_t maxIndices = std::size_t(3) << 22;
    std::size_t maxNodes = 1 << 16;
    std::size_t maxNodeDepth = 256;    // levels of the node tree, a scene's root nodes the first
    std::size_t maxNestingDepth = 64;  // of the JSON chunk
    std::size_t maxKeyframes = std::size_t(1) << 22;          // over all animation channels
    std::uint64_t maxTexturePixels = std::uint64_t(1) << 24;  // over all decoded textures
};

class ModelLoader {
public:
    // A template named `name` whose copies are fresh object trees (the root named after the
    // template, the file's root nodes below it); none, with `error` set, for a file we refuse.
    // External files (buffer or image addresses that are not data: URIs) are never read.
    static std::shared_ptr<const Template> LoadGlb(std::string_view bytes, const std::string& name,
                                                   std::string* error = nullptr,
                                                   const ModelLimits& limits = {});
};

}  // namespace engine
