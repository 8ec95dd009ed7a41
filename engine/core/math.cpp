// Euler angles, look rotations and their inverses under the Ry * Rx * Rz order; angles read back
// are wrapped into [0, 360).
#include "engine/core/math.h"

#include <cmath>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

Color Color::Lerp(const Color& from, const Color& to, float t) {
    return Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                 from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

namespace math {
namespace {

float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0)
        wrapped += 360.0f;
    if (wrapped >= 360.0f - 1e-4f)
        wrapped = 0;
    return wrapped;
}

}  // namespace

Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}

Quaternion Euler(const Vector3& degrees) {
    Vector3 r = glm::radians(degrees);
    Quaternion qx = glm::angleAxis(r.x, Right);
    Quaternion qy = glm::angleAxis(r.y, Up);
    Quaternion qz = glm::angleAxis(r.z, Forward);
    return qy * qx * qz;
}

Vector3 EulerAngles(const Quaternion& rotation) {
    // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = cos x sin y, R[2][2] = cos x cos y,
    // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column).
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&](int row, int col) { return m[col][row]; };
    float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: put the whole turn into Y.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return Vector3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

Quaternion LookRotation(const Vector3& direction, const Vector3& up) {
    if (glm::length(direction) < 1e-6f)
        return Identity();
    Vector3 f = glm::normalize(direction);
    Vector3 u = up;
    if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f)
        u = std::abs(f.y) < 0.9f ? Up : Forward;
    // Left-handed basis: right = up x forward.
    Vector3 r = glm::normalize(glm::cross(u, f));
    Vector3 u2 = glm::cross(f, r);
    glm::mat3 basis(r, u2, f);
    return glm::normalize(glm::quat_cast(basis));
}

}  // namespace math
}  // namespace engine
