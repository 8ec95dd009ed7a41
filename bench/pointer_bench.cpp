// One frame of the pointer (eye ray, the selector's UI test, single-hit and all-hits casts, the
// dwell, the circle's placement) in a furnished scene: 200 interactions and 200,000 collider
// triangles (a surrounding room and ten planets), the eye turned to a new direction each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_meshes.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"
#include "src/scene_runtime/raycast_based_selector.h"

namespace {

using engine::Vector3;

// Only counts its activations, so a completed dwell adds next to nothing to the measured frame.
class QuietInteraction : public orvana::InteractionObject {
public:
    void OnGazed(orvana::Player*) override { ++activations; }
    int activations = 0;
};

struct PointerScene {
    engine::World world;
    orvana::Player* pointer = nullptr;
    engine::GameObject* eye = nullptr;
    std::vector<Vector3> lookAround;          // random directions
    std::vector<Vector3> lookAtInteractions;  // one interaction after another

    PointerScene() {
        // Seed and order of draws match the scene in physics_bench.cpp, so planets, interactions
        // and random directions come out the same in both. A changed draw in one of them ends that
        // match.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        // Lives until the constructor returns, so the fields set after each AddComponent are
        // filled in before the scope closes.
        engine::World::BuildScope build(world);
        auto addMesh = [&](const std::shared_ptr<const engine::Mesh>& mesh, Vector3 position) {
            engine::GameObject* object = world.CreateGameObject("Model");
            // The selector's LayerToCheck below leaves this layer out, so the room and the planets
            // are present as colliders but are not in its mask.
            object->SetLayer(engine::LayerMask::kPhysicIgnored);
            object->GetTransform().SetPosition(position);
            object->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
        };
        addMesh(bench::Sphere(80, 201, 250), {0, 0, 0});  // the room: 100,000 triangles
        for (int i = 0; i < 10; ++i) {                    // planets: 10,000 triangles each
            float angle = 2 * bench::kPi * static_cast<float>(i) / 10;
            float distance = 10 + 3 * static_cast<float>(i);
            addMesh(bench::Sphere(1 + 0.3f * static_cast<float>(i), 51, 100),
                    {distance * std::cos(angle), 2 + unit(random) * 4, distance * std::sin(angle)});
        }
        eye = world.CreateGameObject("Player");
        eye->SetTag("Player");
        eye->GetTransform().SetPosition({0, 1.6f, 0});
        for (int i = 0; i < 200; ++i) {
            float angle = 2 * bench::kPi * unit(random);
            float distance = 3 + 12 * unit(random);
            engine::GameObject* object = world.CreateGameObject("Interaction");
            object->SetTag("Interaction");
            const Vector3 center{distance * std::cos(angle), 0.5f + 3 * unit(random),
                                 distance * std::sin(angle)};
            object->GetTransform().SetPosition(center);
            object->GetTransform().SetEulerAngles({0, 360 * unit(random), 0});
            // Full size, the same as the half extents 0.5, 0.4 and 0.05 of the physics benchmark's
            // boxes.
            object->AddComponent<engine::BoxCollider>()->size = {1.0f, 0.8f, 0.1f};
            object->AddComponent<QuietInteraction>();
            // The subtracted point is the eye's position set above. The two must change together,
            // or the aimed directions no longer pass through the box centers.
            lookAtInteractions.push_back(glm::normalize(center - Vector3(0, 1.6f, 0)));
        }
        eye->AddComponent<orvana::EyeRayProvider>();
        // Inverting the one-layer mask selects every other layer, including that of the
        // interactions.
        eye->AddComponent<orvana::RaycastBasedSelector>()->LayerToCheck =
            ~engine::LayerMask::Of(engine::LayerMask::kPhysicIgnored);
        pointer = eye->AddComponent<orvana::Player>();
        pointer->gazeBeforeSceneLoad = true;
        engine::GameObject* circle = world.CreateGameObject("Loading Circle");
        circle->AddComponent<engine::RectTransform>();
        pointer->LoadingCircle = circle->AddComponent<engine::Image>();
        for (int i = 0; i < 4096; ++i) {
            // Even spread over the sphere: z is the height and r the radius of the circle there,
            // so z = 0 gives r = 1, a level look. The vectors have unit length without
            // normalizing.
            float z = 2 * unit(random) - 1, azimuth = 2 * bench::kPi * unit(random);
            float r = std::sqrt(1 - z * z);
            lookAround.push_back({r * std::cos(azimuth), z, r * std::sin(azimuth)});
        }
    }
};

// One scene serves both runs of the benchmark. It is built at the first call, before timing
// starts, and the pointer keeps its state from one run to the next.
PointerScene& SharedPointerScene() {
    static PointerScene scene;
    return scene;
}

void BM_PointerFrame(benchmark::State& state) {
    PointerScene& scene = SharedPointerScene();
    scene.world.Step();  // wakes the pointer and gives the clock its frame step
    const auto& directions = state.range(0) ? scene.lookAtInteractions : scene.lookAround;
    engine::Transform& eye = scene.eye->GetTransform();
    std::size_t next = 0, gazed = 0;
    for (auto _ : state) {
        // The eye turns before the update, so the pointer works with this iteration's direction.
        // Update is called directly instead of stepping the world, which keeps the other objects'
        // frame work out of the measurement.
        eye.SetRotation(engine::math::LookRotation(directions[next]));
        scene.pointer->Update();
        // Adds one for each frame that ends with a gazed object. Divided by the iterations this
        // gives a fraction from 0 to 1, showing how often the pointer found a target.
        gazed += scene.pointer->CurrentGazedObject() != nullptr;
        // Wraps at the list's own length: 200 directions when aimed, 4096 when random.
        next = (next + 1) % directions.size();
    }
    state.counters["gazed_fraction"] =
        static_cast<double>(gazed) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Argument 0 looks around at random and 1 looks from one interaction to the next, so the two runs
// separate frames that may find nothing from frames aimed at a target.
BENCHMARK(BM_PointerFrame)->ArgName("aimed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
