// The engine frame: World::Step with components that update every frame, tasks resumed every
// frame, and objects that only sit in the scene (placed models, interaction parts), whose count
// the frame should barely feel. Also lookups by type among many components, and what keeping the
// lists by type costs each new component.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace {

// Moves its object a little every frame, like the spinners and progress rings of the screens.
class Bobber : public engine::Component {
public:
    void Update() override {
        engine::Vector3 position = GetTransform().LocalPosition();
        position.y = position.y > 1.0f ? 0.0f : position.y + 0.001f;
        GetTransform().SetLocalPosition(position);
    }
};

// Runs one task that waits a frame at a time, like the loaders' progress loops.
class Ticker : public engine::Component {
public:
    void Start() override { StartTask(Tick()); }
    long Ticks() const { return ticks_; }

private:
    engine::Task Tick() {
        for (;;) {
            co_await engine::NextFrame{};
            ++ticks_;
        }
    }
    long ticks_ = 0;
};

// Does nothing per frame.
class Marker : public engine::Component {};

void BM_WorldStep(benchmark::State& state) {
    const auto updaters = state.range(0);
    const auto tasks = state.range(1);
    const auto idle = state.range(2);
    engine::World world;
    for (std::int64_t i = 0; i < updaters; ++i)
        world.CreateGameObject("Bobber")->AddComponent<Bobber>();
    Ticker* last = nullptr;
    for (std::int64_t i = 0; i < tasks; ++i)
        last = world.CreateGameObject("Ticker")->AddComponent<Ticker>();
    for (std::int64_t i = 0; i < idle; ++i)
        world.CreateGameObject("Model")->AddComponent<Marker>();
    world.Step();  // Start runs here: the first frame is not the steady state

    for (auto _ : state)
        world.Step();

    if (last && last->Ticks() < state.iterations())
        state.SkipWithError("the tasks were not resumed every frame");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_WorldStep)
    ->ArgNames({"updaters", "tasks", "idle"})
    ->Args({1000, 100, 0})
    ->Args({1000, 100, 10000})
    ->Args({10000, 1000, 0})
    ->Unit(benchmark::kMicrosecond);

// A few marked panels among many other components: the headless driver's lookup every frame.
class Panel : public engine::Component {};

void BM_FindObjectsOfType(benchmark::State& state) {
    const auto others = state.range(0);
    const auto panels = state.range(1);
    engine::World world;
    for (std::int64_t i = 0; i < others; ++i)
        world.CreateGameObject("Model")->AddComponent<Marker>();
    for (std::int64_t i = 0; i < panels; ++i) {
        engine::GameObject* panel = world.CreateGameObject("Panel");
        panel->AddComponent<Panel>();
        panel->SetActive(i % 2 == 0);
    }
    const bool naive = state.range(2) != 0;
    std::size_t found = 0;
    for (auto _ : state) {
        if (naive) {
            // The foil: every component tested with a dynamic_cast, as lookups once did.
            std::vector<Panel*> panels_found;
            for (engine::GameObject* root : world.RootObjects())
                for (const auto& component : root->Components())
                    if (auto* panel = dynamic_cast<Panel*>(component.get()))
                        panels_found.push_back(panel);
            found = panels_found.size();
        } else {
            found = world.FindObjectsOfType<Panel>(true).size();
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != static_cast<std::size_t>(panels))
        state.SkipWithError("the lookup missed panels");
}

BENCHMARK(BM_FindObjectsOfType)
    ->ArgNames({"others", "panels", "naive"})
    ->Args({1000, 20, 0})
    ->Args({10000, 20, 0})
    ->Args({10000, 20, 1})
    ->Unit(benchmark::kNanosecond);

template <int N>
class Kind : public engine::Component {};

template <int... N>
void AskForKinds(engine::World& world, std::integer_sequence<int, N...>) {
    (benchmark::DoNotOptimize(world.FindObjectOfType<Kind<N>>()), ...);
}

// New objects with one component each, after `listed` types have been looked up (each new
// component's concrete type is tested against those once, then only joins its lists).
void BM_AddComponent(benchmark::State& state) {
    const bool listed = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        if (listed)
            AskForKinds(*world, std::make_integer_sequence<int, 40>{});
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            world->CreateGameObject("Model")->AddComponent<Kind<7>>();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_AddComponent)->ArgNames({"listed"})->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
