// Colliders become static Bullet collision objects; scale is baked into each collider's own shape
// (primitives by their dimensions, meshes by a scaled wrapper or a scaled hull), so an object's
// transform maps to a rotation and translation only. Mesh collision data is shared per mesh.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"

namespace engine {
namespace {

// Coordinates beyond this are treated as broken input: the collider leaves the world.
constexpr float kMaxCoordinate = 1e9f;
// The rounding of convex hulls' edges, and the half thickness of a flat one.
constexpr float kHullMargin = 0.04f;
constexpr float kFlatHullMargin = 1e-3f;
// Extents and scale components are kept at least this large so that no shape degenerates.
constexpr float kMinExtent = 1e-4f;

bool Usable(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}
bool Usable(const Vector3& v) {
    return Usable(v.x) && Usable(v.y) && Usable(v.z);
}

btVector3 ToBullet(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Keeps the sign (a mirrored mesh stays mirrored) but not a zero.
float AtLeastMinimum(float s) {
    return std::fabs(s) >= kMinExtent ? s : std::copysign(kMinExtent, s);
}

struct Pose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
};

Pose WorldPose(const Transform& transform) {
    Pose pose;
    pose.position = transform.Position();
    Quaternion q = transform.Rotation();
    float length = glm::length(q);
    pose.rotation = length > 1e-6f ? q / length : Quaternion(NAN, NAN, NAN, NAN);
    pose.scale = transform.LossyScale();
    return pose;
}

bool PoseUsable(const Pose& pose) {
    return Usable(pose.position) && Usable(pose.scale) && std::isfinite(pose.rotation.w) &&
           std::isfinite(pose.rotation.x) && std::isfinite(pose.rotation.y) &&
           std::isfinite(pose.rotation.z);
}

}  // namespace

// The collision data of one mesh: its usable triangles, and the triangle tree (concave colliders)
// and convex hull (convex colliders), each built the first time a collider needs it.
struct MeshShapeData {
    std::shared_ptr<const Mesh> mesh;
    std::vector<int> triangles;  // three vertex indices per usable triangle
    std::unique_ptr<btTriangleIndexVertexArray> vertexArray;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
    std::vector<float> hull;  // x, y, z of each hull vertex
    bool hullBuilt = false;

    explicit MeshShapeData(std::shared_ptr<const Mesh> m) : mesh(std::move(m)) {
        // Meshes come from downloaded models: skip triangles with an index out of range, a
        // vertex that is not a usable number, or no area.
        const auto& positions = mesh->positions;
        const auto& indices = mesh->indices;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            std::array<std::uint32_t, 3> t{indices[i], indices[i + 1], indices[i + 2]};
            bool usable = std::all_of(t.begin(), t.end(), [&](std::uint32_t index) {
                return index < positions.size() && Usable(positions[index]);
            });
            if (!usable)
                continue;
            Vector3 cross =
                glm::cross(positions[t[1]] - positions[t[0]], positions[t[2]] - positions[t[0]]);
            if (!(glm::dot(cross, cross) > 0))
                continue;
            for (std::uint32_t index : t)
                triangles.push_back(static_cast<int>(index));
        }
    }

    bool HasTriangles() const { return !triangles.empty(); }

    btBvhTriangleMeshShape* Tree() {
        if (!tree && HasTriangles()) {
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(triangles.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(triangles.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(mesh->positions.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
            part.m_vertexStride = sizeof(Vector3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            vertexArray = std::make_unique<btTriangleIndexVertexArray>();
            vertexArray->addIndexedMesh(part, PHY_INTEGER);
            tree = std::make_unique<btBvhTriangleMeshShape>(vertexArray.get(), true);
        }
        return tree.get();
    }

    const std::vector<float>& Hull() {
        if (!hullBuilt && HasTriangles()) {
            hullBuilt = true;
            std::vector<float> points;
            points.reserve(triangles.size() * 3);
            for (int index : triangles) {
                const Vector3& p = mesh->positions[index];
                points.insert(points.end(), {p.x, p.y, p.z});
            }
            btConvexHullComputer computer;
            computer.compute(points.data(), 3 * sizeof(float), static_cast<int>(points.size() / 3),
                             0, 0);
            for (int i = 0; i < computer.vertices.size(); ++i) {
                const btVector3& v = computer.vertices[i];
                hull.insert(hull.end(), {v.x(), v.y(), v.z()});
            }
        }
        return hull;
    }

    // The unit normal of a usable triangle in a scaled copy of the mesh.
    Vector3 Normal(int triangle, const Vector3& scale) const {
        const auto& p = mesh->positions;
        const int* t = &triangles[static_cast<std::size_t>(triangle) * 3];
        Vector3 a = p[t[0]] * scale, b = p[t[1]] * scale, c = p[t[2]] * scale;
        return glm::normalize(glm::cross(b - a, c - a));
    }
};

// A collider in the collision world. It watches its object's pose: a move (of the object or a
// parent) or a changed shape setting queues it for the next sync, and nothing else does.
struct ColliderBody final : PoseWatcher {
    static constexpr std::size_t kNotQueued = static_cast<std::size_t>(-1);

    PhysicsWorld::Impl* owner = nullptr;
    Collider* collider = nullptr;
    std::size_t index = 0;            // in Impl::bodies
    std::size_t queued = kNotQueued;  // in Impl::queue
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshShapeData> mesh;  // set for mesh colliders
    Collider::ShapeDesc desc;
    Pose pose;
    Vector3 meshScale{1, 1, 1};  // the scale baked into a mesh shape
    bool built = false;
    bool inWorld = false;

    void PoseMayHaveChanged() override;
};

struct PhysicsWorld::Impl {
    explicit Impl(World& w) : gameWorld(w) { broadphase.m_deferedcollide = true; }

    World& gameWorld;
    // No narrow phase runs, so the pair caches and pools stay tiny.
    btDefaultCollisionConstructionInfo constructionInfo = [] {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
        return info;
    }();
    btDefaultCollisionConfiguration configuration{constructionInfo};
    btCollisionDispatcher dispatcher{&configuration};
    btNullPairCache pairs;
    btDbvtBroadphase broadphase{&pairs};
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<ColliderBody>> bodies;
    std::vector<ColliderBody*> queue;  // to bring up to date at the next sync
    std::size_t syncs = 0;
    std::unordered_map<const Mesh*, std::weak_ptr<MeshShapeData>> meshes;

    void Queue(ColliderBody& body) {
        if (body.queued != ColliderBody::kNotQueued)
            return;
        body.queued = queue.size();
        queue.push_back(&body);
    }

    void Unqueue(ColliderBody& body) {
        if (body.queued == ColliderBody::kNotQueued)
            return;
        std::swap(queue[body.queued], queue.back());
        queue[body.queued]->queued = body.queued;
        queue.pop_back();
        body.queued = ColliderBody::kNotQueued;
    }

    ~Impl() {
        for (auto& body : bodies) {
            if (body->inWorld)
                world.removeCollisionObject(&body->object);
        }
    }

    std::shared_ptr<MeshShapeData> MeshData(const std::shared_ptr<const Mesh>& mesh) {
        auto& slot = meshes[mesh.get()];
        if (auto data = slot.lock())
            return data;
        auto data = std::make_shared<MeshShapeData>(mesh);
        slot = data;
        return data;
    }

    void ReleaseMesh(ColliderBody& body) {
        if (!body.mesh)
            return;
        const Mesh* key = body.mesh->mesh.get();
        body.mesh.reset();
        auto it = meshes.find(key);
        if (it != meshes.end() && it->second.expired())
            meshes.erase(it);
    }

    void RemoveFromWorld(ColliderBody& body) {
        if (body.inWorld) {
            world.removeCollisionObject(&body.object);
            body.inWorld = false;
        }
    }

    void ReleaseShape(ColliderBody& body) {
        body.shape.reset();
        ReleaseMesh(body);
    }

    // Makes the collider's own shape for its settings and scale; none when nothing can be hit.
    void BuildShape(ColliderBody& body) {
        ReleaseShape(body);
        const Collider::ShapeDesc& desc = body.desc;
        Vector3 scale = glm::abs(body.pose.scale);
        using Kind = Collider::ShapeDesc::Kind;
        switch (desc.kind) {
            case Kind::Box: {
                Vector3 half = glm::max(glm::abs(desc.size * scale) * 0.5f, Vector3(kMinExtent));
                if (Usable(half))
                    body.shape = std::make_unique<btBoxShape>(ToBullet(half));
                break;
            }
            case Kind::Sphere: {
                float r = std::max(std::fabs(desc.radius) * std::max({scale.x, scale.y, scale.z}),
                                   kMinExtent);
                if (Usable(r))
                    body.shape = std::make_unique<btSphereShape>(r);
                break;
            }
            case Kind::Capsule: {
                int axis = std::clamp(desc.direction, 0, 2);
                float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
                float r = std::max(std::fabs(desc.radius) * across, kMinExtent);
                float cylinder = std::max(std::fabs(desc.height) * scale[axis] - 2 * r, 0.0f);
                if (!Usable(r) || !Usable(cylinder))
                    break;
                if (axis == 0)
                    body.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
                else if (axis == 1)
                    body.shape = std::make_unique<btCapsuleShape>(r, cylinder);
                else
                    body.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
                break;
            }
            case Kind::Mesh:
                BuildMeshShape(body);
                break;
        }
        if (body.shape)
            body.object.setCollisionShape(body.shape.get());
    }

    void BuildMeshShape(ColliderBody& body) {
        auto* meshCollider = dynamic_cast<MeshCollider*>(body.collider);
        if (!meshCollider || !meshCollider->sharedMesh.Get())
            return;
        body.mesh = MeshData(meshCollider->sharedMesh);
        const Vector3& s = body.pose.scale;
        body.meshScale = {AtLeastMinimum(s.x), AtLeastMinimum(s.y), AtLeastMinimum(s.z)};
        if (body.desc.convex) {
            body.shape = ScaledHull(body.mesh->Hull(), body.meshScale);
        } else if (btBvhTriangleMeshShape* tree = body.mesh->Tree()) {
            body.shape =
                std::make_unique<btScaledBvhTriangleMeshShape>(tree, ToBullet(body.meshScale));
        }
    }

    // Convex casts work on a shape plus its margin: the hull is shrunk by the margin in scaled
    // space, so that hull and margin together have the mesh's faces (and slightly rounded edges).
    // A flat hull cannot shrink and keeps a thin margin around it.
    static std::unique_ptr<btConvexHullShape> ScaledHull(const std::vector<float>& hull,
                                                         const Vector3& scale) {
        if (hull.empty())
            return nullptr;
        std::vector<float> points(hull.size());
        for (std::size_t i = 0; i < hull.size(); ++i)
            points[i] = hull[i] * scale[static_cast<int>(i % 3)];
        btConvexHullComputer computer;
        btScalar shrink = computer.compute(points.data(), 3 * sizeof(float),
                                           static_cast<int>(points.size() / 3), kHullMargin, 0.1f);
        if (shrink < 0 || computer.vertices.size() == 0)
            return nullptr;
        auto shape = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < computer.vertices.size(); ++i)
            shape->addPoint(computer.vertices[i], false);
        shape->recalcLocalAabb();
        shape->setMargin(shrink > 0 ? shrink : kFlatHullMargin);
        return shape;
    }

    // Brings one collider up to date with its object; cheap when nothing changed.
    void Sync(ColliderBody& body) {
        ++syncs;
        Pose pose = WorldPose(body.collider->GetTransform());
        Collider::ShapeDesc desc = body.collider->Shape();
        bool reshape = !body.built || desc != body.desc || pose.scale != body.pose.scale;
        bool moved = pose.position != body.pose.position || pose.rotation != body.pose.rotation;
        if (!reshape && !moved)
            return;
        bool usable = PoseUsable(pose);
        body.pose = pose;
        if (reshape) {
            RemoveFromWorld(body);
            body.desc = desc;
            body.built = true;
            if (usable)
                BuildShape(body);
            else
                ReleaseShape(body);
        }
        if (!usable || !body.shape) {
            RemoveFromWorld(body);
            return;
        }
        Vector3 offset = pose.rotation * (desc.center * pose.scale);
        btTransform placed;
        placed.setOrigin(ToBullet(pose.position + offset));
        placed.setRotation(
            btQuaternion(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w));
        body.object.setWorldTransform(placed);
        if (body.inWorld) {
            world.updateSingleAabb(&body.object);
        } else {
            world.addCollisionObject(&body.object, btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter);
            body.inWorld = true;
        }
    }
};

void ColliderBody::PoseMayHaveChanged() {
    owner->Queue(*this);
}

namespace {

ColliderBody& BodyOf(const btCollisionObject* object) {
    return *static_cast<ColliderBody*>(object->getUserPointer());
}

// Keeps the colliders a cast may see: on the mask's layers, and triggers only when allowed.
// Keeps the colliders a cast may see: on the mask's layers, and triggers only when allowed. Boxes
// are cast with Bullet's default subsimplex cast, exact on flat faces; curved shapes and hulls
// with its GJK cast, which is exact on them too (the subsimplex cast is off by millimetres
// there) but more than twice as slow. Bullet reads the flags for each object right after asking
// whether it needs the collision, so the choice is made there.
struct FilteredRay : btCollisionWorld::RayResultCallback {
    FilteredRay(LayerMask mask, bool triggers) : mask_(mask), triggers_(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ColliderBody& body = BodyOf(object);
        const Collider* collider = body.collider;
        if (!mask_.Contains(collider->GetGameObject().Layer()) ||
            (!triggers_ && collider->isTrigger)) {
            return false;
        }
        bool exactCast = body.desc.kind != Collider::ShapeDesc::Kind::Box;
        const_cast<FilteredRay*>(this)->m_flags =
            exactCast ? unsigned{btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest} : 0u;
        return true;
    }

    // One hit as reported: the object, how far along the ray, and what Bullet says of its normal.
    struct Found {
        const btCollisionObject* object = nullptr;
        btScalar fraction = 1;
        int triangle = -1;
        btVector3 normal{0, 0, 0};
    };

    // A ray that starts inside a convex shape never hits it (a cast may report such a ray at
    // distance 0). Only triangles report shape info.
    static bool StartsInside(const btCollisionWorld::LocalRayResult& result) {
        return result.m_hitFraction <= 0 && !result.m_localShapeInfo;
    }

    static Found Read(const btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
        Found found;
        found.object = result.m_collisionObject;
        found.fraction = result.m_hitFraction;
        found.triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        found.normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : found.object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return found;
    }

private:
    LayerMask mask_;
    bool triggers_;
};

struct ClosestRay : FilteredRay {
    using FilteredRay::FilteredRay;
    Found best;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        if (StartsInside(result))
            return m_closestHitFraction;
        best = Read(result, normalInWorldSpace);
        m_collisionObject = best.object;
        m_closestHitFraction = best.fraction;
        return best.fraction;
    }
};

// Bullet reports every triangle a ray crosses; colliders are kept once each, with their nearest
// hit. A collider's triangles arrive together, as the broadphase visits each object once.
struct EveryRay : FilteredRay {
    using FilteredRay::FilteredRay;
    std::vector<Found> found;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        if (StartsInside(result))
            return m_closestHitFraction;
        m_collisionObject = result.m_collisionObject;
        if (!found.empty() && found.back().object == result.m_collisionObject) {
            if (result.m_hitFraction < found.back().fraction)
                found.back() = Read(result, normalInWorldSpace);
        } else {
            found.push_back(Read(result, normalInWorldSpace));
        }
        // Later triangles of the same mesh are reported only when nearer.
        return found.back().fraction;
    }
};

// A ray ready for Bullet: a unit direction and a finite length, or nothing to cast.
struct Segment {
    btVector3 from, to;
    Vector3 origin, direction;
    float start = 0;   // distance from the origin to `from`
    float length = 0;  // from `from` to `to`
};

}  // namespace

GameObject* RaycastHit::GetGameObject() const {
    Collider* c = collider.Get();
    return c ? &c->GetGameObject() : nullptr;
}

Transform* RaycastHit::GetTransform() const {
    Collider* c = collider.Get();
    return c ? &c->GetTransform() : nullptr;
}

namespace {

// The run's collision world, kept in the world's run state so that it outlives the objects,
// whose colliders leave it as they go.
struct RunCollisionWorld {
    std::unique_ptr<PhysicsWorld> physics;
};

}  // namespace

PhysicsWorld& PhysicsWorld::Of(World& world) {
    RunCollisionWorld& run = world.RunState<RunCollisionWorld>();
    if (!run.physics) {
        run.physics = std::make_unique<PhysicsWorld>(world);
        world.SetColliderSyncPhase([physics = run.physics.get()] { physics->SyncTransforms(); });
    }
    return *run.physics;
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}

PhysicsWorld::~PhysicsWorld() {
    for (auto& body : impl_->bodies) {
        body->collider->GetTransform().RemovePoseWatcher(*body);
        body->collider->physics_ = nullptr;
        body->collider->body_ = nullptr;
    }
}

void PhysicsWorld::Add(Collider& collider) {
    auto body = std::make_unique<ColliderBody>();
    body->owner = impl_.get();
    body->collider = &collider;
    body->index = impl_->bodies.size();
    body->object.setUserPointer(body.get());
    body->object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    collider.physics_ = this;
    collider.body_ = body.get();
    collider.GetTransform().AddPoseWatcher(*body);
    ColliderBody& added = *body;
    impl_->bodies.push_back(std::move(body));
    impl_->Sync(added);
    // The object may already be marked as moved, and then tells nobody of its next move before
    // the marks are cleared: the next sync looks once more.
    impl_->Queue(added);
}

void PhysicsWorld::Remove(Collider& collider) {
    ColliderBody* body = collider.body_;
    collider.physics_ = nullptr;
    collider.body_ = nullptr;
    if (!body)
        return;
    collider.GetTransform().RemovePoseWatcher(*body);
    impl_->Unqueue(*body);
    impl_->RemoveFromWorld(*body);
    impl_->ReleaseShape(*body);
    auto& bodies = impl_->bodies;
    std::size_t index = body->index;
    std::swap(bodies[index], bodies.back());
    bodies[index]->index = index;
    bodies.pop_back();
}

void PhysicsWorld::Changed(Collider& collider) {
    if (collider.body_)
        impl_->Queue(*collider.body_);
}

void PhysicsWorld::SyncTransforms() {
    // A sync only reads poses, so nothing joins the queue while it is walked.
    for (ColliderBody* body : impl_->queue) {
        body->queued = ColliderBody::kNotQueued;
        impl_->Sync(*body);
    }
    impl_->queue.clear();
    impl_->gameWorld.ClearTransformMarks();
}

std::size_t PhysicsWorld::ColliderSyncCount() const {
    return impl_->syncs;
}

std::size_t PhysicsWorld::ColliderCount() const {
    return static_cast<std::size_t>(impl_->world.getNumCollisionObjects());
}

std::size_t PhysicsWorld::SharedMeshShapeCount() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->meshes.begin(), impl_->meshes.end(),
                      [](const auto& entry) { return !entry.second.expired(); }));
}

namespace {

// Clips the ray to `maxDistance` and to the far side of everything in the world, so that an
// unbounded cast keeps float precision.
// Clips the ray to `maxDistance` and to the bounds of everything in the world (with a unit to
// spare, so that a cast never starts on a surface), so that a long or unbounded cast keeps float
// precision where the colliders are.
bool MakeSegment(const Ray& ray, float maxDistance, btCollisionWorld& world, Segment& segment) {
    if (world.getNumCollisionObjects() == 0 || !Usable(ray.origin) || !(maxDistance > 0))
        return false;
    float norm = glm::length(ray.direction);
    if (!std::isfinite(norm) || !(norm > 1e-12f))
        return false;
    segment.origin = ray.origin;
    segment.direction = ray.direction / norm;
    btVector3 low, high;
    world.getBroadphase()->getBroadphaseAabb(low, high);
    float enter = 0, leave = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        float o = segment.origin[axis], d = segment.direction[axis];
        float lo = low[axis] - 1.0f, hi = high[axis] + 1.0f;
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi)
                return false;
            continue;
        }
        float t1 = (lo - o) / d, t2 = (hi - o) / d;
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    if (!(enter < leave))
        return false;
    segment.start = enter;
    segment.length = leave - enter;
    segment.from = ToBullet(segment.origin + segment.direction * enter);
    segment.to = ToBullet(segment.origin + segment.direction * leave);
    return true;
}

RaycastHit MakeHit(const FilteredRay::Found& found, const Segment& segment) {
    ColliderBody& body = BodyOf(found.object);
    RaycastHit hit;
    hit.collider = body.collider;
    hit.distance = segment.start + found.fraction * segment.length;
    hit.point = segment.origin + segment.direction * hit.distance;
    Vector3 normal = FromBullet(found.normal);
    const btTransform& placed = body.object.getWorldTransform();
    using Kind = Collider::ShapeDesc::Kind;
    if (body.desc.kind == Kind::Mesh && !body.desc.convex && found.triangle >= 0) {
        // Bullet's normal for a scaled mesh ignores the scale; take the scaled triangle's.
        normal = body.pose.rotation * body.mesh->Normal(found.triangle, body.meshScale);
        if (glm::dot(normal, segment.direction) > 0)
            normal = -normal;
    } else if (body.desc.kind == Kind::Sphere) {
        // Exact from the hit point; the cast's own normal is only close.
        normal = hit.point - FromBullet(placed.getOrigin());
    } else if (body.desc.kind == Kind::Capsule) {
        const auto& capsule = static_cast<const btCapsuleShape&>(*body.shape);
        Vector3 axis = FromBullet(placed.getBasis().getColumn(capsule.getUpAxis()));
        Vector3 centre = FromBullet(placed.getOrigin());
        float along = std::clamp(glm::dot(hit.point - centre, axis), -capsule.getHalfHeight(),
                                 capsule.getHalfHeight());
        normal = hit.point - (centre + axis * along);
    }
    float length = glm::length(normal);
    hit.normal = length > 0 ? normal / length : -segment.direction;
    return hit;
}

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance,
                           LayerMask layerMask) const {
    Segment segment;
    if (!MakeSegment(ray, maxDistance, impl_->world, segment))
        return false;
    ClosestRay callback(layerMask, queries_hit_triggers_);
    impl_->world.rayTest(segment.from, segment.to, callback);
    if (!callback.hasHit())
        return false;
    hit = MakeHit(callback.best, segment);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance,
                                                 LayerMask layerMask) const {
    std::vector<RaycastHit> hits;
    Segment segment;
    if (!MakeSegment(ray, maxDistance, impl_->world, segment))
        return hits;
    EveryRay callback(layerMask, queries_hit_triggers_);
    impl_->world.rayTest(segment.from, segment.to, callback);
    hits.reserve(callback.found.size());
    for (const auto& found : callback.found)
        hits.push_back(MakeHit(found, segment));
    return hits;
}

}  // namespace engine
