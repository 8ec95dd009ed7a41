// The tree reader every untrusted document goes through, beside what it could be compared with on
// the same scene document: the JSON library's lexer alone (the floor for any builder on it), its
// own tree builders, and two other parsers from Debian's packages as a foil (benchmarks only).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <nlohmann/json.hpp>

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

void BM_RapidJsonDocument(benchmark::State& state) {
    const std::string& text = orvana::bench::CachedSceneDocument(state);
    for (auto _ : state) {
        rapidjson::Document tree;
        tree.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(tree.HasParseError());
    }
    ReportDocumentSize(state, text.size());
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

BENCHMARK(BM_JsonLexerOnly)->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_LibraryTree<orvana::Json>)
    ->Name("BM_LibraryOrderedTree")
    ->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_LibraryTree<nlohmann::json>)
    ->Name("BM_LibraryMapTree")
    ->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_RapidJsonDocument)->Apply(orvana::bench::SceneSizes);
BENCHMARK(BM_SimdjsonDom)->Apply(orvana::bench::SceneSizes);

}  // namespace
