// The engine frame: World::Step with components that update every frame, tasks resumed every
// frame, and objects that only sit in the scene (placed models, interaction parts), whose count
// the frame should barely feel.
#include <benchmark/benchmark.h>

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

}  // namespace
