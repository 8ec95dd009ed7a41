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
        GetWorld().Physics().Add(*this);
}

void Collider::OnDisable() {
    if (physics_)
        physics_->Remove(*this);
}

Collider::ShapeSpec BoxCollider::Spec() const {
    ShapeSpec spec;
    spec.kind = ShapeSpec::Kind::Box;
    spec.center = center;
    spec.size = size;
    return spec;
}

Collider::ShapeSpec SphereCollider::Spec() const {
    ShapeSpec spec;
    spec.kind = ShapeSpec::Kind::Sphere;
    spec.center = center;
    spec.radius = radius;
    return spec;
}

Collider::ShapeSpec CapsuleCollider::Spec() const {
    ShapeSpec spec;
    spec.kind = ShapeSpec::Kind::Capsule;
    spec.center = center;
    spec.radius = radius;
    spec.height = height;
    spec.direction = direction;
    return spec;
}

void MeshCollider::Awake() {
    if (sharedMesh)
        return;
    if (auto* filter = GetComponent<MeshFilter>())
        sharedMesh = filter->sharedMesh;
}

Collider::ShapeSpec MeshCollider::Spec() const {
    ShapeSpec spec;
    spec.kind = ShapeSpec::Kind::Mesh;
    spec.mesh = sharedMesh.get();
    spec.convex = convex;
    return spec;
}

}  // namespace engine
