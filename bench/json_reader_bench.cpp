// The tree reader every untrusted document goes through, beside what it could be compared with on
// the same scene document: its reference reader (the JSON library's parser under the project's
// builder), the library's lexer alone, its own tree builders, and RapidJSON's and simdjson's
// trees as a foil. The scene reader and RapidJSON also run with their trees freed outside the
// timing (`freed:0`), to tell building a tree from freeing it.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "bench/scene_document_generator.h"

namespace {

void ReportDocumentSize(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Accepts every event and keeps nothing: what the lexer and parser cost on their own.
struct NullSax final : nlohmann::json_sax<orvana::Json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

void BM_JsonLexerOnly(benchmark::State& state) {
    const std::string& text = orvana::bench::CachedSceneDocument(state);
    for (auto _ : state) {
        NullSax sax;
        benchmark::DoNotOptimize(orvana::Json::sax_parse(text, &sax));
    }
    ReportDocumentSize(state, text.size());
}

template <class Tree>
void BM_LibraryTree(benchmark::State& state) {
    const std::string& text = orvana::bench::CachedSceneDocument(state);
    for (auto _ : state) {
        Tree tree = Tree::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    ReportDocumentSize(state, text.size());
}

// Each tree is made by `parse`; with `freed:0` in the arguments it is freed with the timer
// paused.
template <class Tree, class Parse>
void TimeTrees(benchmark::State& state, Parse parse) {
    const std::string& text = orvana::bench::CachedSceneDocument(state);
    const bool freedInLoop = state.range(2) != 0;
    for (auto _ : state) {
        auto tree = std::make_unique<Tree>();
        benchmark::DoNotOptimize(parse(text, *tree));
        if (!freedInLoop) {
            state.PauseTiming();
            tree.reset();
            state.ResumeTiming();
        }
    }
    ReportDocumentSize(state, text.size());
}

// ParseJsonText, as the viewer reads every document.
void BM_SceneReader(benchmark::State& state) {
    TimeTrees<orvana::Json>(state, [](const std::string& text, orvana::Json& tree) {
        return orvana::ParseJsonText(text, tree);
    });
}

// The reader the scene reader falls back on, alone.
void BM_ReferenceReader(benchmark::State& state) {
    TimeTrees<orvana::Json>(state, [](const std::string& text, orvana::Json& tree) {
        return orvana::json_detail::BuildTree(text, orvana::json_detail::TreeFormat::Text, tree,
                                              nullptr);
    });
}

void BM_RapidJsonDocument(benchmark::State& state) {
    TimeTrees<rapidjson::Document>(state, [](const std::string& text, rapidjson::Document& tree) {
        tree.Parse(text.data(), text.size());
        return tree.HasParseError();
    });
}

void BM_SimdjsonDom(benchmark::State& state) {
    const simdjson::padded_string text(orvana::bench::CachedSceneDocument(state));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element tree;
        benchmark::DoNotOptimize(parser.parse(text).get(tree));
    }
    ReportDocumentSize(state, text.size());
}

// The typical lesson (80 KB), the large document of the scene benchmarks (3.4 MB) and one four
// times larger (13.6 MB).
constexpr std::pair<int, int> kReaderSizes[] = {{200, 50}, {10000, 1000}, {40000, 4000}};

void DocumentSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"objects", "interactions"});
    for (const auto& [objects, interactions] : kReaderSizes)
        b->Args({objects, interactions});
    b->Unit(benchmark::kMicrosecond);
}

void ReaderSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"objects", "interactions", "freed"});
    for (const auto& [objects, interactions] : kReaderSizes) {
        for (int freed : {1, 0})
            b->Args({objects, interactions, freed});
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_SceneReader)->Apply(ReaderSizes);
BENCHMARK(BM_ReferenceReader)->Apply(ReaderSizes);
BENCHMARK(BM_JsonLexerOnly)->Apply(DocumentSizes);
BENCHMARK(BM_LibraryTree<orvana::Json>)
    ->Name("BM_LibraryOrderedTree")
    ->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_LibraryTree<nlohmann::json>)
    ->Name("BM_LibraryMapTree")
    ->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_RapidJsonDocument)->Apply(ReaderSizes);
BENCHMARK(BM_SimdjsonDom)->Apply(DocumentSizes);

}  // namespace
