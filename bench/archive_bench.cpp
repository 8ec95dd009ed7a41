// Packed archives: opening a 50 MB archive, and loading a 5 MB model from it (read, inflate,
// glTF parse and checks). The archive is written once to a temporary file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "engine/assets/archive_writer.h"
#include "engine/assets/asset_archive.h"
#include "engine/assets/model_loader.h"
#include "tests/support/glb_builder.h"

namespace {

// A grid of side x side vertices (positions, normals, UVs) and its triangles: 5 MB at side 300.
std::string GridModel(int side) {
    // The buffer holds four blocks in a row: positions, normals, UVs, indices. At side 300 they
    // start at bytes 0, 1,080,000, 2,160,000 and 2,880,000, and the whole is 5,025,624 bytes.
    std::string bin;
    auto put = [&](float v) { bin.append(reinterpret_cast<const char*>(&v), 4); };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            put(static_cast<float>(x)), put(std::sin(x * 0.1f + y * 0.1f)),
                put(static_cast<float>(y));
    // The size so far is the offset where the next block begins; the buffer views below derive
    // their offsets and lengths from these marks, so the blocks must be written in this order.
    std::size_t normals = bin.size();
    for (int i = 0; i < side * side; ++i)
        put(0), put(1), put(0);
    std::size_t uvs = bin.size();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            put(static_cast<float>(x) / side), put(static_cast<float>(y) / side);
    std::size_t indices = bin.size();
    std::size_t count = 0;
    // Stops one short of the edge in both directions, since each cell needs a right and a lower
    // neighbour: 299 x 299 cells at side 300.
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            // The corners of one cell. At side 300 the first cell has a = 0, b = 1, c = 300, d =
            // 301, giving the triangles 0, 300, 1 and 1, 300, 301; both face up the y axis, like
            // the normals.
            std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            for (std::uint32_t i : {a, c, b, b, c, d})
                bin.append(reinterpret_cast<const char*>(&i), 4);
            count += 6;
        }
    }
    std::size_t n = static_cast<std::size_t>(side) * side;
    using nlohmann::json;
    // Accessors 0 to 3 use the buffer views of the same number, and the mesh refers to them by
    // those positions, so reordering either list breaks the model.
    json doc = {
        {"asset", {{"version", "2.0"}}},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"name", "Terrain"}, {"mesh", 0}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
              {"indices", 3}}}}}}},
        {"buffers", {{{"byteLength", bin.size()}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", normals}},
          {{"buffer", 0}, {"byteOffset", normals}, {"byteLength", uvs - normals}},
          {{"buffer", 0}, {"byteOffset", uvs}, {"byteLength", indices - uvs}},
          {{"buffer", 0}, {"byteOffset", indices}, {"byteLength", bin.size() - indices}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", n}, {"type", "VEC3"}},
          {{"bufferView", 1}, {"componentType", 5126}, {"count", n}, {"type", "VEC3"}},
          {{"bufferView", 2}, {"componentType", 5126}, {"count", n}, {"type", "VEC2"}},
          {{"bufferView", 3}, {"componentType", 5125}, {"count", count}, {"type", "SCALAR"}}}},
    };
    // bin is moved only here, after the document has read its size.
    return testsupport::PackGlb(doc, std::move(bin));
}

// Owns the temporary file: the constructor writes it and the destructor deletes it. The model
// bytes stay in memory as well, for the benchmark that reads them without an archive.
struct BigArchive {
    std::filesystem::path path;
    std::string model;
    BigArchive() {
        path = std::filesystem::temp_directory_path() / "orvana-bench-archive.zip";
        model = GridModel(300);
        engine::ArchiveWriter writer;
        writer.Add("Terrain.glb", model);
        // The rest of the 50 MB: incompressible entries stored as they are.
        std::mt19937 random(7);
        // 46 entries of 1 MiB. The generator's fixed seed gives the same filler bytes on every
        // run, so results stay comparable.
        for (int i = 0; i < 46; ++i) {
            std::string filler(1 << 20, '\0');
            for (char& c : filler)
                c = static_cast<char>(random());
            writer.Add("filler" + std::to_string(i) + ".mp3", std::move(filler));
        }
        writer.Write(path);
    }
    ~BigArchive() { std::filesystem::remove(path); }
};

// Built on the first call and shared by all three benchmarks. Each calls it before its timing
// loop, so the cost of building is not measured.
const BigArchive& Archive() {
    static BigArchive archive;
    return archive;
}

void BM_OpenArchive(benchmark::State& state) {
    const BigArchive& big = Archive();
    // DoNotOptimize keeps the compiler from dropping an archive that nothing else uses.
    for (auto _ : state) {
        auto archive = engine::AssetArchive::Open(big.path);
        benchmark::DoNotOptimize(archive);
    }
    state.counters["archive_MB"] =
        static_cast<double>(std::filesystem::file_size(big.path)) / (1 << 20);
}
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMillisecond);

void BM_LoadModelFromArchive(benchmark::State& state) {
    const BigArchive& big = Archive();
    // The archive is opened afresh in each iteration, so this time includes what BM_OpenArchive
    // measures.
    for (auto _ : state) {
        auto archive = engine::AssetArchive::Open(big.path);
        auto tmpl = archive->LoadModel("Terrain");
        if (!tmpl)
            state.SkipWithError("the model did not load");
        benchmark::DoNotOptimize(tmpl);
    }
    state.counters["model_MB"] = static_cast<double>(big.model.size()) / (1 << 20);
}
BENCHMARK(BM_LoadModelFromArchive)->Unit(benchmark::kMillisecond);

// Reads the same model straight from memory, so the gap to BM_LoadModelFromArchive shows what
// opening the archive and extracting the entry cost.
void BM_ReadGlb(benchmark::State& state) {
    const BigArchive& big = Archive();
    for (auto _ : state) {
        auto tmpl = engine::ModelLoader::LoadGlb(big.model, "Terrain");
        benchmark::DoNotOptimize(tmpl);
    }
    // The total over all iterations, from which the library reports bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big.model.size()));
}
BENCHMARK(BM_ReadGlb)->Unit(benchmark::kMillisecond);

}  // namespace
