// Scene documents made in code for the benchmarks: the shape a teacher's lesson has (objects of
// every kind of asset, interactions of every placed kind, their media), at any size.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "src/records/json_serializable.h"

namespace orvana::bench {

struct SceneDocumentSize {
    int objects = 200;
    int interactions = 50;
};

// The document as the Creator writes it, keys it adds for itself included; the same size gives
// the same document.
Json GenerateSceneTree(SceneDocumentSize size);
// Its compact JSON text.
std::string GenerateSceneDocument(SceneDocumentSize size);

// The sizes every document benchmark runs at, as {objects, interactions}: a typical lesson and a
// very large one; SizeOf reads them back inside the benchmark.
void SceneSizes(benchmark::internal::Benchmark* b);
SceneDocumentSize SizeOf(const benchmark::State& state);
// The document of the benchmark's size, made on first use and kept for the run.
const std::string& CachedSceneDocument(const benchmark::State& state);

}  // namespace orvana::bench
