// The saved copy of a scene: when a scene is entered online, its parsed document is stored as
// "scene.dat" through BinarySaveHandler, and read back from there when offline. Saving includes
// the flush to disk that keeps the file whole across a crash.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/scene_document_generator.h"
#include "src/foundation/binary_save_handler.h"

namespace {

using orvana::Json;

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("orvana-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

Json SceneTree(const benchmark::State& state) {
    return orvana::bench::GenerateSceneTree(
        {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
}

void ReportFile(benchmark::State& state, const std::string& folder) {
    const auto bytes = std::filesystem::file_size(folder + "/scene.dat");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_SaveSceneTree(benchmark::State& state) {
    const ScratchFolder folder;
    const Json tree = SceneTree(state);
    orvana::BinarySaveHandler<Json> store;
    for (auto _ : state)
        store.SaveData(folder.Path(), "scene.dat", tree);
    ReportFile(state, folder.Path());
}

void BM_LoadSceneTree(benchmark::State& state) {
    const ScratchFolder folder;
    orvana::BinarySaveHandler<Json> store;
    store.SaveData(folder.Path(), "scene.dat", SceneTree(state));
    for (auto _ : state) {
        std::optional<Json> tree = store.LoadData(folder.Path(), "scene.dat");
        if (!tree) {
            state.SkipWithError("scene.dat could not be read back");
            break;
        }
        benchmark::DoNotOptimize(tree);
    }
    ReportFile(state, folder.Path());
}

void SceneSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"objects", "interactions"})->Args({200, 50})->Args({10000, 1000});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_SaveSceneTree)->Apply(SceneSizes);
BENCHMARK(BM_LoadSceneTree)->Apply(SceneSizes);

}  // namespace
