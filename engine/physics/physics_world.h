// The collision world of a screen: every enabled collider of an active object, in a Bullet
// collision world (DBVT broadphase, no dynamics), and the ray casts the pointer and the UI make
// against it. Colliders join when enabled and leave when disabled, deactivated or destroyed, so a
// screen's colliders leave with its objects.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Transform;
class World;
struct ColliderBody;

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // unit length, facing the ray's origin
    float distance = 0;       // from the ray's origin to `point`
    Handle<Collider> collider;

    Collider* GetCollider() const { return collider.Get(); }
    // The hit collider's object and transform; null once it is destroyed.
    GameObject* GetGameObject() const;
    Transform* GetTransform() const;
};

class PhysicsWorld {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The collision world of the world's colliders, made on first use; from then on the frame
    // syncs it before Update.
    static PhysicsWorld& Of(World& world);

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The nearest hit along the ray within `maxDistance` against colliders on the mask's layers.
    // A ray without direction, a non-finite origin or a distance not above 0 hits nothing.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask layerMask = LayerMask::DefaultRaycastLayers()) const;
    // Every collider the ray meets within `maxDistance`, once each with its nearest hit, in the
    // order the broadphase finds them (not sorted by distance).
    std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity,
        LayerMask layerMask = LayerMask::DefaultRaycastLayers()) const;

    // Moves every collider whose object moved (or a parent of it) to its current world pose and
    // scale, and rebuilds the shapes whose settings changed; colliders that nothing touched cost
    // nothing. The frame does this once before Update; call it after placing objects when a cast
    // in the same frame must see them.
    void SyncTransforms();
    // How many times a collider has been brought up to date with its object so far (joining,
    // moving, a changed setting): what a sync cost, for the tests and benchmarks.
    std::size_t ColliderSyncCount() const;

    bool QueriesHitTriggers() const { return queries_hit_triggers_; }
    void SetQueriesHitTriggers(bool hit) { queries_hit_triggers_ = hit; }

    // Colliders in the world now (enabled, active and with a usable shape).
    std::size_t ColliderCount() const;
    // Meshes whose collision data is built and held for their colliders.
    std::size_t SharedMeshShapeCount() const;

private:
    friend class Collider;
    friend struct ColliderBody;
    struct Impl;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    // A shape setting of the collider changed.
    void Changed(Collider& collider);

    std::unique_ptr<Impl> impl_;
    bool queries_hit_triggers_ = true;
};

}  // namespace engine
