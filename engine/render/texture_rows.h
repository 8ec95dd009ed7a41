// The one texture-row convention of the engine: a Texture's first row in memory is the top of its
// picture, and texture coordinate v = 0 samples that row (u runs left to right, v down the
// picture). This is glTF's own convention and how GL uploads rows (the first at t = 0), so model
// files, decoded images and video frames reach the screen without a flip anywhere. Meshes,
// models, the sky and the window's shaders all go through this header.
#pragma once

#include "engine/core/math.h"

namespace engine {

// v of the picture's first row in memory (its top).
inline constexpr float kTopRowV = 0.0f;

// v of a point `up` of the way from the picture's bottom (0) to its top (1).
constexpr float TextureV(float up) {
    return 1.0f - up;
}

// A glTF TEXCOORD as the engine's coordinate: glTF already puts v = 0 at the top.
constexpr Vector2 FromGltfUv(float u, float v) {
    return {u, v};
}

// Where a direction from the centre of an equirectangular picture lands on it: forward (+z)
// at the middle, turning right (+x) moves right, up (+y) is the first row.
Vector2 EquirectangularUv(const Vector3& direction);

// The same mapping for the window's shaders, as a GLSL function `vec2 EquirectangularUv(vec3)`.
extern const char* const kEquirectangularUvGlsl;

}  // namespace engine
