// Reading and writing the scene document: the load driver parses "Viewer.json" into a tree and
// reads SceneModel from it on every scene entry, and the shared-content path writes one back.
// Parsing the text into a tree alone is measured beside them, to show what the record layer adds.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "bench/scene_document_generator.h"
#include "src/scene_loading/scene_model.h"

namespace {

void ReportSize(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["doc_bytes"] = static_cast<double>(bytes);
}

void BM_ParseSceneTree(benchmark::State& state) {
    const std::string& text = orvana::bench::CachedSceneDocument(state);
    for (auto _ : state) {
        orvana::Json tree;
        benchmark::DoNotOptimize(orvana::ParseJsonText(text, tree));
        benchmark::DoNotOptimize(tree);
    }
    ReportSize(state, text.size());
}

void BM_ReadSceneDocument(benchmark::State& state) {
    const std::string& text = orvana::bench::CachedSceneDocument(state);
    for (auto _ : state) {
        orvana::SceneModel scene = orvana::SceneModel::CreateFromJSON(text);
        benchmark::DoNotOptimize(scene);
    }
    ReportSize(state, text.size());
}

// The scene read from a tree already parsed, as the load driver does once the document's tree is
// in hand (the tree is also what it saves).
void BM_ReadSceneTree(benchmark::State& state) {
    orvana::Json tree;
    orvana::ParseJsonText(orvana::bench::CachedSceneDocument(state), tree);
    for (auto _ : state) {
        orvana::SceneModel scene;
        scene.FromJson(tree);
        benchmark::DoNotOptimize(scene);
    }
    ReportSize(state, orvana::bench::CachedSceneDocument(state).size());
}

void BM_WriteSceneDocument(benchmark::State& state) {
    const orvana::SceneModel scene =
        orvana::SceneModel::CreateFromJSON(orvana::bench::CachedSceneDocument(state));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = scene.CreateToJSON();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    ReportSize(state, bytes);
}

// One object with many keys, as a hostile reply could send: reading stays linear in its width.
void BM_ParseWideObject(benchmark::State& state) {
    std::string text = "{";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    text += "}";
    for (auto _ : state) {
        orvana::Json tree;
        benchmark::DoNotOptimize(orvana::ParseJsonText(text, tree));
    }
    ReportSize(state, text.size());
}
BENCHMARK(BM_ParseWideObject)->Arg(10'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ParseSceneTree)->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_ReadSceneDocument)->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_ReadSceneTree)->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_WriteSceneDocument)->Apply(orvana::bench::SceneSizes);

}  // namespace
