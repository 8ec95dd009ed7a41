// Each collider kind describes its shape to the collision world; enabling and disabling add and
// remove its body.
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"

namespace engine {

Collider::~Collider() {
    if (physics_)
        physics_->Remove(*this);
}

void Collider::OnEnable() {
    if (!physics_)
        PhysicsWorld::Of(GetWorld()).Add(*this);
}

void Collider::OnDisable() {
    if (physics_)
        physics_->Remove(*this);
}

void Collider::ShapeChanged() {
    if (physics_)
        physics_->Changed(*this);
}

Collider::ShapeDesc BoxCollider::Shape() const {
    ShapeDesc desc;
    desc.kind = ShapeDesc::Kind::Box;
    desc.center = center;
    desc.size = size;
    return desc;
}

Collider::ShapeDesc SphereCollider::Shape() const {
    ShapeDesc desc;
    desc.kind = ShapeDesc::Kind::Sphere;
    desc.center = center;
    desc.radius = radius;
    return desc;
}

Collider::ShapeDesc CapsuleCollider::Shape() const {
    ShapeDesc desc;
    desc.kind = ShapeDesc::Kind::Capsule;
    desc.center = center;
    desc.radius = radius;
    desc.height = height;
    desc.direction = direction;
    return desc;
}

void MeshCollider::Awake() {
    if (sharedMesh.Get())
        return;
    if (auto* filter = GetComponent<MeshFilter>())
        sharedMesh = filter->sharedMesh;
}

Collider::ShapeDesc MeshCollider::Shape() const {
    ShapeDesc desc;
    desc.kind = ShapeDesc::Kind::Mesh;
    desc.mesh = sharedMesh.Get().get();
    desc.convex = convex;
    return desc;
}

}  // namespace engine
