// Collider components: the shapes ray casts hit. A collider takes part in its world's collision
// world while it is enabled and its object active; its pose and scale follow the object's world
// transform at each sync (see PhysicsWorld). Fields may change at any time; a change of shape
// takes effect at the next sync.
#pragma once

#include <memory>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct ColliderBody;
struct Mesh;
class PhysicsWorld;
class Collider;

// One shape setting of a collider (a size, a radius, a mesh): reads as its value, and assigning
// it tells the collision world, which rebuilds the shape at its next sync. Nothing but an
// assignment changes it, so no sync has to compare the settings of every collider.
template <typename T>
class ShapeSetting {
public:
    ShapeSetting(Collider& owner, T value) : owner_(owner), value_(std::move(value)) {}
    ShapeSetting(const ShapeSetting&) = delete;
    ShapeSetting& operator=(const ShapeSetting& other) { return *this = other.value_; }
    ShapeSetting& operator=(T value);

    const T& Get() const { return value_; }
    operator const T&() const { return value_; }
    friend bool operator==(const ShapeSetting& a, const T& b) { return a.value_ == b; }

private:
    Collider& owner_;
    T value_;
};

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
    template <typename T>
    friend class ShapeSetting;

    // A shape setting was assigned: the collision world rebuilds the shape at its next sync.
    void ShapeChanged();

    PhysicsWorld* physics_ = nullptr;  // set while registered
    ColliderBody* body_ = nullptr;     // the collision world's record of this collider
};

template <typename T>
ShapeSetting<T>& ShapeSetting<T>::operator=(T value) {
    value_ = std::move(value);
    owner_.ShapeChanged();
    return *this;
}

// An axis-aligned box in the object's space, scaled with it.
class BoxCollider : public Collider {
public:
    ShapeSetting<Vector3> center{*this, {0, 0, 0}};
    ShapeSetting<Vector3> size{*this, {1, 1, 1}};

    ShapeDesc Shape() const override;
};

// A sphere; a non-uniform scale grows it by the largest scale component.
class SphereCollider : public Collider {
public:
    ShapeSetting<Vector3> center{*this, {0, 0, 0}};
    ShapeSetting<float> radius{*this, 0.5f};

    ShapeDesc Shape() const override;
};

// A capsule along one local axis (0 X, 1 Y, 2 Z); `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    ShapeSetting<Vector3> center{*this, {0, 0, 0}};
    ShapeSetting<float> radius{*this, 0.5f};
    ShapeSetting<float> height{*this, 2.0f};
    ShapeSetting<int> direction{*this, 1};

    ShapeDesc Shape() const override;
};

// A triangle mesh, or its convex hull when `convex`. Without a mesh set it takes the mesh filter's
// of its object when it wakes. The collision data of a mesh is built once and shared by every
// collider on that mesh.
class MeshCollider : public Collider {
public:
    ShapeSetting<std::shared_ptr<const Mesh>> sharedMesh{*this, nullptr};
    ShapeSetting<bool> convex{*this, false};

    void Awake() override;

    ShapeDesc Shape() const override;
};

}  // namespace engine
