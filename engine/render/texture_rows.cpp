// The equirectangular mapping, in C++ and as GLSL for the shaders, so the sky the window draws
// and the direction code computes agree.
#include "engine/render/texture_rows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

Vector2 EquirectangularUv(const Vector3& direction) {
    const float length = glm::length(direction);
    if (length <= 0)
        return {0.5f, 0.5f};
    const Vector3 d = direction / length;
    const auto pi = std::numbers::pi_v<float>;
    // For +x, atan2(1, 0) is pi/2, so u = 0.75 and v = 0.5.
    return {0.5f + std::atan2(d.x, d.z) / (2 * pi),
            kTopRowV + std::acos(std::clamp(d.y, -1.0f, 1.0f)) / pi};
}

const char* const kEquirectangularUvGlsl = R"(
vec2 EquirectangularUv(vec3 d) {
    d = normalize(d);
    return vec2(0.5 + atan(d.x, d.z) / 6.28318531, acos(clamp(d.y, -1.0, 1.0)) / 3.14159265);
}
)";

}  // namespace engine
