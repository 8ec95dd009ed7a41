// The saved copy of a scene: when a scene is entered online, its parsed document is stored as
// "scene.dat" through BinarySaveHandler, and read back from there when offline. The copy is
// written to a temporary file renamed into place, without a flush to disk (it is the server's).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/scene_document_generator.h"
#include "src/records/binary_save_handler.h"
#include "tests/support/temp_dir.h"

namespace {

using orvana::Json;

void ReportFile(benchmark::State& state, const testsupport::TempDir& folder) {
    const auto bytes = std::filesystem::file_size(folder / "scene.dat");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_SaveSceneTree(benchmark::State& state) {
    const testsupport::TempDir folder;
    const Json tree = orvana::bench::GenerateSceneTree(orvana::bench::SizeOf(state));
    orvana::BinarySaveHandler<Json> store;
    // A copy of the server's document, as the load driver saves it: renamed into place, not
    // flushed to the disk.
    for (auto _ : state)
        store.SaveData(folder.Path().string(), "scene.dat", tree,
                       engine::FileDurability::ServerCopy);
    ReportFile(state, folder);
}

void BM_LoadSceneTree(benchmark::State& state) {
    const testsupport::TempDir folder;
    orvana::BinarySaveHandler<Json> store;
    store.SaveData(folder.Path().string(), "scene.dat",
                   orvana::bench::GenerateSceneTree(orvana::bench::SizeOf(state)));
    for (auto _ : state) {
        std::optional<Json> tree = store.LoadData(folder.Path().string(), "scene.dat");
        if (!tree) {
            state.SkipWithError("scene.dat could not be read back");
            break;
        }
        benchmark::DoNotOptimize(tree);
    }
    ReportFile(state, folder);
}

BENCHMARK(BM_SaveSceneTree)->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_LoadSceneTree)->Apply(orvana::bench::SceneSizes);

}  // namespace
