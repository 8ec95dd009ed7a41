// Collider components: the shapes ray casts hit. A collider takes part in its world's collision
// world while it is enabled and its object active; its pose and scale follow the object's world
// transform at each sync (see PhysicsWorld). Fields may change at any time; a change of shape
// takes effect at the next sync.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct ColliderBody;
struct Mesh;
class PhysicsWorld;

class Collider : public Component {
public:
    ~Collider() override;

    // A trigger is still hit by ray casts unless the collision world is told otherwise.
    bool isTrigger = false;

    void OnEnable() override;
    void OnDisable() override;

    // What the collision world builds for a collider; compared at each sync to see whether the
    // shape must be rebuilt.
    struct ShapeDesc {
        enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
        Vector3 center{0, 0, 0};
        Vector3 size{1, 1, 1};
        float radius = 0.5f;
        float height = 2.0f;
        int direction = 1;
        const Mesh* mesh = nullptr;
        bool convex = false;
        bool operator==(const ShapeDesc&) const = default;
    };
    virtual ShapeDesc Shape() const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;  // set while registered
    ColliderBody* body_ = nullptr;     // the collision world's record of this collider
};

// An axis-aligned box in the object's space, scaled with it.
class BoxCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    ShapeDesc Shape() const override;
};

// A sphere; a non-uniform scale grows it by the largest scale component.
class SphereCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;

    ShapeDesc Shape() const override;
};

// A capsule along one local axis (0 X, 1 Y, 2 Z); `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ShapeDesc Shape() const override;
};

// A triangle mesh, or its convex hull when `convex`. Without a mesh set it takes the mesh filter's
// of its object when it wakes. The collision data of a mesh is built once and shared by every
// collider on that mesh.
class MeshCollider : public Collider {
public:
    std::shared_ptr<const Mesh> sharedMesh;
    bool convex = false;

    void Awake() override;

    ShapeDesc Shape() const override;
};

}  // namespace engine
