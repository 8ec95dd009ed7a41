// Triangle meshes shared by renderers and colliders: the data a model file gives, and the mesh
// filter component that holds a shared mesh on a scene object. A mesh is immutable once built,
// so many copies of a template share one instance (and one collision shape built from it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A range of the index list drawn with one material of the renderer.
struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;        // empty or one per position
    std::vector<Vector2> uvs;            // empty or one per position
    std::vector<std::uint32_t> indices;  // triangle list, each below positions.size()
    std::vector<SubMesh> subMeshes;      // empty means one sub-mesh over all indices

    int VertexCount() const { return static_cast<int>(positions.size()); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// Holds the mesh an object draws and collides with.
class MeshFilter : public Component {
public:
    std::shared_ptr<const Mesh> sharedMesh;
};

}  // namespace engine
