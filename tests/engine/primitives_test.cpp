// The built-in quad and inside sphere: their sizes, the side their faces turn to and their
// texture mapping.
#include "engine/render/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/render/texture_rows.h"

namespace {

using engine::Mesh;
using engine::Vector3;

// The face direction of triangle t (front faces wind clockwise seen from the side they face).
Vector3 FaceDirection(const Mesh& mesh, int t) {
    const Vector3& a = mesh.positions[mesh.indices[3 * t]];
    const Vector3& b = mesh.positions[mesh.indices[3 * t + 1]];
    const Vector3& c = mesh.positions[mesh.indices[3 * t + 2]];
    return glm::cross(b - a, c - a);
}

TEST(Primitives, TheQuadIsAUnitSquareFacingMinusZWithThePictureUpright) {
    const Mesh& quad = *engine::QuadMesh();
    ASSERT_EQ(quad.VertexCount(), 4);
    ASSERT_EQ(quad.TriangleCount(), 2);
    for (int t = 0; t < 2; ++t)
        EXPECT_LT(glm::dot(FaceDirection(quad, t), Vector3{0, 0, 1}), 0) << t;
    for (int i = 0; i < 4; ++i) {
        const Vector3& p = quad.positions[i];
        EXPECT_EQ(std::abs(p.x), 0.5f);
        EXPECT_EQ(std::abs(p.y), 0.5f);
        // u runs with x, and the first row of the picture (v = 0) is at the top.
        EXPECT_EQ(quad.uvs[i].x, p.x + 0.5f);
        EXPECT_EQ(quad.uvs[i].y, 0.5f - p.y);
    }
}

TEST(Primitives, TheSphereFacesItsCentreAndMapsLikeTheSky) {
    struct Case {
        int slices, stacks, vertices, triangles;
    } cases[] = {{48, 24, 49 * 25, 48 * 46}, {3, 2, 4 * 3, 3 * 2}, {1, 1, 4 * 3, 3 * 2}};
    for (const Case& c : cases) {
        const auto mesh = engine::InsideSphereMesh(100, c.slices, c.stacks);
        const Mesh& sphere = *mesh;
        EXPECT_EQ(sphere.VertexCount(), c.vertices) << c.slices;
        ASSERT_EQ(sphere.TriangleCount(), c.triangles) << c.slices;
        for (std::uint32_t index : sphere.indices)
            ASSERT_LT(index, sphere.positions.size());
        for (int t = 0; t < sphere.TriangleCount(); ++t) {
            const Vector3 toward = FaceDirection(sphere, t);
            EXPECT_GT(glm::length(toward), 0) << t;  // no degenerate triangle
            EXPECT_LT(glm::dot(toward, sphere.positions[sphere.indices[3 * t]]), 0) << t;
        }
        for (const Vector3& p : sphere.positions)
            EXPECT_NEAR(glm::length(p), 100, 1e-3);
    }
    // Forward shows the middle of the picture, up its first row: the sky's mapping at every
    // vertex, but for u on the seam (0 and 1) and at the poles (any u).
    const auto mesh = engine::InsideSphereMesh(1, 8, 4);
    const Mesh& sphere = *mesh;
    for (int i = 0; i < sphere.VertexCount(); ++i) {
        const Vector3& p = sphere.positions[i];
        const engine::Vector2 sky = engine::EquirectangularUv(p);
        EXPECT_NEAR(sphere.uvs[i].y, sky.y, 1e-5f) << i;
        if (std::abs(p.y) < 0.999f && sphere.uvs[i].x > 0 && sphere.uvs[i].x < 1) {
            EXPECT_NEAR(sphere.uvs[i].x, sky.x, 1e-5f) << i;
        }
    }
    EXPECT_EQ(engine::EquirectangularUv({0, 0, 1}), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(engine::EquirectangularUv({0, 1, 0}).y, engine::kTopRowV);
    EXPECT_NEAR(engine::EquirectangularUv({1, 0, 0}).x, 0.75f, 1e-6f) << "right of the middle";
}

}  // namespace
