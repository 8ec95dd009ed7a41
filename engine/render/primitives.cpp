// The quad is built once and shared; a sphere is built per call, of at least 3 slices and 2
// stacks.
#include "engine/render/primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/texture_rows.h"

namespace engine {

std::shared_ptr<const Mesh> QuadMesh() {
    static const auto quad = [] {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "Quad";
        mesh->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        mesh->normals.assign(4, {0, 0, -1});
        for (const Vector3& p : mesh->positions)
            mesh->uvs.push_back({p.x + 0.5f, TextureV(p.y + 0.5f)});
        // Both triangles wind so that their cross product points along -z, like the normals above.
        mesh->indices = {0, 2, 1, 0, 3, 2};
        return std::shared_ptr<const Mesh>(mesh);
    }();
    return quad;
}

std::shared_ptr<const Mesh> InsideSphereMesh(float radius, int slices, int stacks) {
    // With a single stack both pole checks below would skip their triangle and leave the mesh
    // without indices, so 2 is the least.
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Inside Sphere";
    const auto pi = std::numbers::pi_v<float>;
    // One more column than slices: the seam needs u = 0 and u = 1 at the same place.
    for (int i = 0; i <= stacks; ++i) {
        const float theta = pi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            // The angle runs from -pi to pi, which puts the middle column, u = 0.5, on the +z
            // axis.
            const float phi = -pi + 2 * pi * static_cast<float>(j) / static_cast<float>(slices);
            const Vector3 out{std::sin(theta) * std::sin(phi), std::cos(theta),
                              std::sin(theta) * std::cos(phi)};
            mesh->positions.push_back(out * radius);
            mesh->normals.push_back(out * -1.0f);
            // EquirectangularUv(out), with u kept exact along the seam and at the poles.
            mesh->uvs.push_back({static_cast<float>(j) / static_cast<float>(slices),
                                 kTopRowV + static_cast<float>(i) / static_cast<float>(stacks)});
        }
    }
    const auto columns = static_cast<std::uint32_t>(slices + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(stacks); ++i) {
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(slices); ++j) {
            // The corners are a and b on the upper row, c and d below them. With 4 slices and 2
            // stacks there are 5 columns and 15 vertices; the first cell has a = 0, b = 1, c = 5,
            // d = 6 and keeps only the triangle 0, 6, 5. In all 8 triangles remain, each facing
            // the centre.
            const std::uint32_t a = i * columns + j, b = a + 1, c = a + columns, d = c + 1;
            // The pole rows would give degenerate triangles; each pole keeps one per slice.
            if (i != 0)
                mesh->indices.insert(mesh->indices.end(), {a, b, d});
            if (i + 1 != static_cast<std::uint32_t>(stacks))
                mesh->indices.insert(mesh->indices.end(), {a, d, c});
        }
    }
    return mesh;
}

}  // namespace engine
