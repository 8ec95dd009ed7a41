// Ray casts of the pointer against a furnished scene: 200 interactions (boxes) and models holding
// 200,000 triangles in all (a surrounding room and ten planets), beside a naive scan of the same
// triangles and boxes. Also the per-frame collider sync and the one-off cost of mesh colliders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_meshes.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"

namespace {

using engine::Mesh;
using engine::Quaternion;
using engine::Ray;
using engine::Vector3;

using bench::kPi;
using bench::Sphere;
// Reaches past the room's wall from the eye, which stands 1.6 above the middle of a sphere built
// with 80, so the far side is at most about 81.6 away and a cast isn't cut short before it.
constexpr float kRayLength = 200;
constexpr Vector3 kEye{0, 1.6f, 0};

struct Box {
    Vector3 center;
    Quaternion rotation;
    // Half the edge lengths, the form HitBox compares against; the collider is given the doubled
    // value.
    Vector3 half;
};

// The viewer's scene, built once; the naive scan gets the same geometry in world space.
struct Scene {
    engine::World world;
    std::vector<Box> boxes;
    std::vector<Vector3> triangles;  // three world-space corners per triangle
    std::vector<Ray> lookAround;     // random directions from the eye
    std::vector<Ray> lookAtInteractions;

    Scene() {
        // A single generator with a fixed seed feeds the planets, boxes and rays in turn, so
        // adding, removing or reordering a draw changes everything generated after it.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        auto addMesh = [&](const std::shared_ptr<const Mesh>& mesh, Vector3 position) {
            engine::GameObject* object = world.CreateGameObject("Model");
            object->GetTransform().SetPosition(position);
            object->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
            // Flattens the indexed mesh into plain corners, three per triangle. Adding the
            // position is enough only because these objects are neither rotated nor scaled; a
            // turned model would need its full transform here to stay equal to its collider.
            for (std::uint32_t index : mesh->indices)
                triangles.push_back(mesh->positions[index] + position);
        };
        addMesh(Sphere(80, 201, 250), {0, 0, 0});  // the room: 100,000 triangles
        for (int i = 0; i < 10; ++i) {             // planets: 10,000 triangles each
            // Planets stand 36 degrees apart on a widening spiral: for i = 3 the angle is 108
            // degrees, the distance 19 and the first Sphere argument 1.9.
            float angle = 2 * kPi * static_cast<float>(i) / 10;
            float distance = 10 + 3 * static_cast<float>(i);
            addMesh(Sphere(1 + 0.3f * static_cast<float>(i), 51, 100),
                    {distance * std::cos(angle), 2 + unit(random) * 4, distance * std::sin(angle)});
        }
        for (int i = 0; i < 200; ++i) {  // interactions: panels and markers around the viewer
            float angle = 2 * kPi * unit(random);
            float distance = 3 + 12 * unit(random);
            Box box{
                {distance * std::cos(angle), 0.5f + 3 * unit(random), distance * std::sin(angle)},
                engine::math::Euler({0, 360 * unit(random), 0}),
                {0.5f, 0.4f, 0.05f}};
            engine::GameObject* object = world.CreateGameObject("Interaction");
            object->SetTag("Interaction");
            object->GetTransform().SetPosition(box.center);
            object->GetTransform().SetRotation(box.rotation);
            // The collider takes full edge lengths, so half extents of 0.5, 0.4 and 0.05 become a
            // 1 by 0.8 by 0.1 panel.
            object->AddComponent<engine::BoxCollider>()->size = box.half * 2.0f;
            boxes.push_back(box);
        }
        // The ray benchmarks neither step the world nor sync it, so the colliders are brought up
        // to date here, before any timed loop starts.
        engine::PhysicsWorld::Of(world).SyncTransforms();
        for (int i = 0; i < 4096; ++i) {
            // Drawing the height evenly and deriving the circle's radius from it spreads
            // directions evenly over the sphere and keeps them at unit length: z = 0.6 gives r =
            // 0.8, and azimuth 0 gives (0.8, 0.6, 0).
            float z = 2 * unit(random) - 1, azimuth = 2 * kPi * unit(random);
            float r = std::sqrt(1 - z * z);
            lookAround.push_back({kEye, {r * std::cos(azimuth), z, r * std::sin(azimuth)}});
            // Wraps round the 200 boxes, so ray 200 aims at box 0 again. A box centre is at least
            // 3 away horizontally, so the vector normalized below can't be zero.
            const Box& target = boxes[static_cast<std::size_t>(i) % boxes.size()];
            lookAtInteractions.push_back({kEye, glm::normalize(target.center - kEye)});
        }
    }

    const std::vector<Ray>& Rays(std::int64_t aimed) const {
        return aimed ? lookAtInteractions : lookAround;
    }
};

// Built on the first call and shared by the ray and sync benchmarks, so what one of them moves
// stays moved for those that run later.
Scene& SharedPhysicsScene() {
    static Scene scene;
    return scene;
}

// Möller-Trumbore, both faces.
float HitTriangle(const Ray& ray, const Vector3& a, const Vector3& b, const Vector3& c) {
    constexpr float kMiss = std::numeric_limits<float>::infinity();
    Vector3 e1 = b - a, e2 = c - a;
    Vector3 p = glm::cross(ray.direction, e2);
    float det = glm::dot(e1, p);
    // Near zero the ray runs along the triangle's plane or the triangle has no area, and the
    // division below would blow up. Testing the absolute value lets triangles facing either way
    // through.
    if (std::fabs(det) < 1e-12f)
        return kMiss;
    float inv = 1 / det;
    Vector3 s = ray.origin - a;
    float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1)
        return kMiss;
    Vector3 q = glm::cross(s, e1);
    float v = glm::dot(ray.direction, q) * inv;
    if (v < 0 || u + v > 1)
        return kMiss;
    // Distance along the ray, given a unit direction. From the origin along +z, with corners
    // (-1,-1,5), (3,-1,5) and (-1,3,5), det is -16, u and v are 0.25 and t is 5.
    float t = glm::dot(e2, q) * inv;
    return t >= 0 ? t : kMiss;
}

// Slab test in the box's own space.
float HitBox(const Ray& ray, const Box& box) {
    Quaternion inverse = glm::inverse(box.rotation);
    // Undoing the rotation lines the box up with the axes. It leaves lengths alone, so the
    // distances found here are also world distances.
    Vector3 o = inverse * (ray.origin - box.center), d = inverse * ray.direction;
    // Starting at 0 cuts off what lies behind the origin; a ray that begins inside the box
    // therefore returns 0.
    float enter = 0, leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // With o.z = -3, d.z = 1 and a half depth of 0.05 the slab spans 2.95 to 3.05. A zero
        // direction component gives infinities: opposite signs between the faces, which limit
        // nothing, and equal signs outside them, which end in a miss.
        float t1 = (-box.half[axis] - o[axis]) / d[axis];
        float t2 = (box.half[axis] - o[axis]) / d[axis];
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    return enter <= leave ? enter : std::numeric_limits<float>::infinity();
}

void BM_RaycastClosest(benchmark::State& state) {
    Scene& scene = SharedPhysicsScene();
    const auto& rays = scene.Rays(state.range(0));
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(scene.world);
    std::size_t next = 0, hits = 0;
    for (auto _ : state) {
        engine::RaycastHit hit;
        hits += physics.Raycast(rays[next], hit, kRayLength);
        benchmark::DoNotOptimize(hit);
        next = (next + 1) % rays.size();
    }
    // Raycast's result adds one per hit, so the total matches the iterations only if no cast
    // missed.
    if (hits != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("every ray should hit the room at least");
    state.SetItemsProcessed(state.iterations());
}

void BM_RaycastAll(benchmark::State& state) {
    Scene& scene = SharedPhysicsScene();
    const auto& rays = scene.Rays(state.range(0));
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(scene.world);
    std::size_t next = 0, hits = 0;
    for (auto _ : state) {
        auto all = physics.RaycastAll(rays[next], kRayLength);
        hits += all.size();
        benchmark::DoNotOptimize(all);
        next = (next + 1) % rays.size();
    }
    state.counters["hits_per_ray"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

// Every triangle and box, one by one: what a cast would cost without a broadphase and a tree.
void BM_RaycastNaiveScan(benchmark::State& state) {
    Scene& scene = SharedPhysicsScene();
    const auto& rays = scene.Rays(state.range(0));
    const auto& t = scene.triangles;
    std::size_t next = 0;
    for (auto _ : state) {
        const Ray& ray = rays[next];
        // Starting from the ray length applies the same limit as the physics casts; a miss is
        // infinity and never lowers it.
        float nearest = kRayLength;
        for (std::size_t i = 0; i < t.size(); i += 3)
            nearest = std::min(nearest, HitTriangle(ray, t[i], t[i + 1], t[i + 2]));
        for (const Box& box : scene.boxes)
            nearest = std::min(nearest, HitBox(ray, box));
        benchmark::DoNotOptimize(nearest);
        next = (next + 1) % rays.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The frame's sync: nothing moved (the usual frame), or every interaction moved.
void BM_SyncTransforms(benchmark::State& state) {
    Scene& scene = SharedPhysicsScene();
    // Looked up once before the loop, so the tag search isn't timed.
    std::vector<engine::GameObject*> interactions =
        scene.world.FindGameObjectsWithTag("Interaction");
    float step = 0.01f;
    for (auto _ : state) {
        if (state.range(0)) {
            // The sign flips before use: the first frame moves the boxes by -0.01 and the second
            // brings them back, so they don't drift during a run.
            step = -step;  // up one frame, down the next
            for (engine::GameObject* object : interactions) {
                Vector3 p = object->GetTransform().LocalPosition();
                object->GetTransform().SetLocalPosition({p.x, p.y + step, p.z});
            }
        }
        engine::PhysicsWorld::Of(scene.world).SyncTransforms();
    }
    state.SetItemsProcessed(state.iterations());
}

// One-off: a mesh collider on a fresh 100,000-triangle mesh (its triangle tree is built), then
// a second collider on the same mesh (shared, nothing built).
void BM_MeshColliderBuild(benchmark::State& state) {
    engine::World world;
    for (auto _ : state) {
        state.PauseTiming();
        // A new mesh each iteration, made while the timer is paused, so no triangle tree from an
        // earlier round can be reused.
        auto mesh = Sphere(80, 201, 250);
        state.ResumeTiming();
        engine::GameObject* first = world.CreateGameObject("Room");
        first->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
        engine::PhysicsWorld::Of(world).SyncTransforms();
        // The second collider is added after the first sync, so the difference between the two
        // arguments is the cost of the copy alone.
        if (state.range(0)) {
            engine::GameObject* second = world.CreateGameObject("Copy");
            second->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
            engine::PhysicsWorld::Of(world).SyncTransforms();
        }
        state.PauseTiming();
        world.Step();
        for (engine::GameObject* root : world.RootObjects())
            world.Destroy(root);
        // Destroyed objects go at the end of a frame, so this step empties the world before the
        // timer resumes.
        world.Step();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_RaycastClosest)->ArgName("aimed")->Arg(0)->Arg(1);
BENCHMARK(BM_RaycastAll)->ArgName("aimed")->Arg(0)->Arg(1);
BENCHMARK(BM_RaycastNaiveScan)->ArgName("aimed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Registered after the ray benchmarks because it moves the colliders of the shared scene, while
// the boxes and triangles of the naive scan stay where they were.
BENCHMARK(BM_SyncTransforms)->ArgName("moving")->Arg(0)->Arg(1);
BENCHMARK(BM_MeshColliderBuild)
    ->ArgName("shared_copy")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
