// Scene math conventions: left-handed, Y up, Z forward; Euler angles in degrees applied Z, then X,
// then Y (so a rotation is Ry * Rx * Rz). Standard glm types carry the numbers.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color Lerp(const Color& from, const Color& to, float t);
};

// A half-line from `origin` along `direction` (not necessarily of unit length).
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + glm::normalize(direction) * distance; }
};

namespace math {

inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Right{1, 0, 0};

// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quaternion Euler(const Vector3& degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vector3 EulerAngles(const Quaternion& rotation);
// Rotation that turns Forward towards `direction` with Up kept as close as possible to `up`.
Quaternion LookRotation(const Vector3& direction, const Vector3& up = Up);
Quaternion Identity();

}  // namespace math
}  // namespace engine
