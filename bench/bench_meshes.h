// Meshes the benchmarks furnish their scenes with.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/render/mesh.h"

namespace bench {

inline constexpr float kPi = 3.14159265358979f;

// A UV sphere with one triangle per slice at each pole: 2 * slices * (stacks - 1) triangles.
inline std::shared_ptr<const engine::Mesh> Sphere(float radius, int stacks, int slices) {
    // Each of the stacks + 1 rings holds slices + 1 vertices. The last vertex of a ring lies where
    // the first does, so the final slice needs no wrap-around.
    auto mesh = std::make_shared<engine::Mesh>();
    for (int i = 0; i <= stacks; ++i) {
        float polar = kPi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            float azimuth = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
            mesh->positions.push_back(
                radius * engine::Vector3(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                         std::sin(polar) * std::sin(azimuth)));
        }
    }
    // Rings are stored one after another, so the row stride is slices + 1: with 250 slices, at(1,
    // 0) is 251.
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (slices + 1) + j); };
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            // Ring 0 is a single point, so this triangle would have no area there. The other one
            // is dropped at the bottom ring for the same reason.
            if (i != 0)
                mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
            if (i != stacks - 1)
                mesh->indices.insert(mesh->indices.end(),
                                     {at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return mesh;
}

}  // namespace bench
