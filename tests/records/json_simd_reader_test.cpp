// The fast tokenizer path of the JSON reader against the reference reader: on every document it
// takes it builds the very same tree (values and number kinds), it leaves to the reference reader
// what it cannot read exactly, and the reader as a whole accepts and refuses what the reference
// reader does.
#include "src/records/json_simd_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace orvana {
namespace {

// Reads in binary mode, so malformed bytes and line endings reach the readers unchanged.
std::string SimdTestFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Equal values of equal kinds all the way down: the library's own comparison takes 0 and -0, or 1
// and 1.0, for equal.
::testing::AssertionResult SameTree(const Json& a, const Json& b) {
    // The type tells signed, unsigned and floating numbers apart, so 1 against 1.0 ends here,
    // before any value is looked at.
    if (a.type() != b.type()) {
        return ::testing::AssertionFailure()
               << DumpJsonText(a) << " is a " << a.type_name() << ", " << DumpJsonText(b) << " a "
               << b.type_name() << (a.is_number() ? " (number kinds differ)" : "");
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << "arrays of " << a.size() << " and " << b.size();
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (auto same = SameTree(a[i], b[i]); !same)
                return same;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_object()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure()
                   << "objects of " << a.size() << " and " << b.size();
        // Walks both objects in step, so the same keys in another order count as a difference. The
        // size check above keeps j from running past its end.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key())
                return ::testing::AssertionFailure() << "key " << i.key() << " against " << j.key();
            if (auto same = SameTree(*i, *j); !same)
                return same;
        }
        return ::testing::AssertionSuccess();
    }
    // Scalars are compared by their written form, which shows the sign of zero: -0.0 and 0.0 print
    // differently although they compare equal.
    if (DumpJsonText(a) != DumpJsonText(b))
        return ::testing::AssertionFailure() << DumpJsonText(a) << " against " << DumpJsonText(b);
    return ::testing::AssertionSuccess();
}

// Gives depth arrays one inside the other, so Nested(2) is "[[]]".
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Texts at the edges of the rules, beside the public suite.
std::vector<std::string> EdgeTexts() {
    // Many entries come in pairs around a limit: 18446744073709551615 is the largest unsigned
    // 64-bit integer and the next entry is one more. An object counts as a level, so a key holding
    // Nested(511) reaches the allowed 512 and one holding Nested(512) goes past it.
    std::vector<std::string> texts = {
        "-0",
        "[-0]",
        "{\"a\":-0,\"b\":0}",
        "[0,-0.0,-0e1,0.0]",
        "[\"a-0\",\"x -0, y\"]",
        "[1,1.0,1e2,1E+2,-5,5,0.5e-3]",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "9223372036854775808",
        "123456789012345678901234567890",
        "[1e400]",
        "[-1e400]",
        "[1e-400]",
        "[-1e-400]",
        "\"\\uD800\"",
        "\"\\uDC00\"",
        "\"\\uD83D\\uDE00\"",
        "\"\\u0000\"",
        "\"\\/\\b\\f\\n\\r\\t\"",
        "\xEF\xBB\xBF{}",
        "\"\xFF\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"",
        "\"a\tb\"",
        "{\"a\":1,\"a\":2}",
        "{\"a\":1} x",
        "[1,]",
        "{\"a\" 1}",
        " \n\t\r[ ] \n",
        "",
        "   ",
        "tru",
        "nul",
        "[01]",
        "[.5]",
        "[2.]",
        Nested(512),
        Nested(513),
        "{\"k\":" + Nested(511) + "}",
        "{\"k\":" + Nested(512) + "}",
    };
    // Forty keys make the object wide before k3 and k39 are repeated, and the last value repeats a
    // key of its own in a narrow object.
    std::string wide = "{";
    for (int i = 0; i < 40; ++i)
        wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    texts.push_back(wide + "\"k3\":\"again\",\"k39\":{\"a\":1,\"a\":[2]}}");
    return texts;
}

TEST(JsonSimdReader, BuildsTheReferenceReadersTreeAndRefusesWhatItRefuses) {
    std::vector<std::string> texts = EdgeTexts();
    int suiteFiles = 0;
    const std::filesystem::path suite =
        std::filesystem::path(ORVANA_SHARED_TESTDATA) / "json-test-suite" / "test_parsing";
    if (std::filesystem::is_directory(suite)) {
        for (const auto& entry : std::filesystem::directory_iterator(suite)) {
            texts.push_back(SimdTestFileText(entry.path()));
            ++suiteFiles;
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(ORVANA_SOURCE_DIR) / "data")) {
        if (entry.path().extension() == ".json")
            texts.push_back(SimdTestFileText(entry.path()));
    }
    texts.push_back(SimdTestFileText(std::filesystem::path(ORVANA_SOURCE_DIR) /
                                     "tests/scene_loading/fixtures/Viewer.json"));
    int taken = 0;
    for (const std::string& text : texts) {
        // Failure messages show only the first 60 bytes, since some of these texts are whole scene
        // files.
        const std::string shown = text.substr(0, 60);
        Json reference;
        // BuildTree is called directly here, so the rule that ParseJsonText refuses NUL bytes has
        // to be applied by hand for the two verdicts to match.
        const bool referenceAccepts =
            text.find('\0') == std::string::npos &&
            json_detail::BuildTree(text, json_detail::TreeFormat::Text, reference, nullptr);
        Json fast;
        // A false result means only that the fast path left the text alone, not that the text is
        // bad, so there is nothing to compare in that case.
        if (json_detail::ReadTextWithSimdjson(text, fast, kMaxJsonValues)) {
            ++taken;
            ASSERT_TRUE(referenceAccepts) << "only the fast path accepts " << shown;
            EXPECT_TRUE(SameTree(fast, reference)) << shown;
        }
        Json tree;
        // Checks the reader as callers use it: whichever path read the text, the verdict and the
        // tree must be those of the reference reader.
        ASSERT_EQ(ParseJsonText(text, tree), referenceAccepts) << shown;
        if (referenceAccepts) {
            EXPECT_TRUE(SameTree(tree, reference)) << shown;
        }
    }
    // Without this floor, a fast path that declined every text would pass all the checks above.
    EXPECT_GT(taken, 100);
    // The skip comes last, so a missing suite is reported only after the edge cases and the
    // repository's documents have been checked.
    if (suiteFiles == 0)
        GTEST_SKIP() << "shared test data not found at " << suite << " (edge cases checked)";
}

// What the fast path takes and what it leaves to the reference reader, which reads it the same
// way as before: the integer -0 kept signed, integers beyond 64 bits as floating numbers, a
// leading byte order mark skipped.
TEST(JsonSimdReader, LeavesToTheReferenceReaderWhatItCannotReadExactly) {
    struct Case {
        std::string text;
        bool fast;
    };
    // The first case contains -0.5 and "scene-0", and neither may cost it the fast path. A -0
    // followed by a comma does, even inside a string, where handing the text on changes only the
    // route and not the result.
    const Case cases[] = {
        {R"({"objects":[{"id":1,"position":{"x":-0.5,"y":0,"z":2.25}}],"name":"scene-0"})", true},
        {R"({"offset":-0,"name":"a"})", false},
        {R"(["a -0, b"])", false},  // a -0 inside a string sends the text on too, harmlessly
        {"123456789012345678901234567890", false},
        {"\xEF\xBB\xBF{\"a\":1}", false},
        {Nested(512), true},
        {Nested(513), false},
    };
    for (const Case& c : cases) {
        Json fast;
        EXPECT_EQ(json_detail::ReadTextWithSimdjson(c.text, fast, kMaxJsonValues), c.fast)
            << c.text;
        Json tree;
        std::string error;
        const bool accepted = ParseJsonText(c.text, tree, &error);
        // Too much nesting is the one real refusal in the table. Every other text that the fast
        // path declines must still be accepted by the whole reader.
        if (c.text != Nested(513)) {
            EXPECT_TRUE(accepted) << c.text << ": " << error;
        } else {
            EXPECT_FALSE(accepted);
            EXPECT_NE(error.find("nesting deeper than 512 levels"), std::string::npos) << error;
        }
    }
    Json tree;
    ASSERT_TRUE(ParseJsonText(R"({"offset":-0})", tree));
    // In this library is_number_integer() is also true for unsigned numbers, so the second test is
    // needed to show that -0 was kept as a signed one.
    EXPECT_TRUE(tree["offset"].is_number_integer() && !tree["offset"].is_number_unsigned());
    ASSERT_TRUE(ParseJsonText("123456789012345678901234567890", tree));
    EXPECT_TRUE(tree.is_number_float());
}

TEST(JsonSimdReader, CountsValuesAsTheReferenceReaderDoes) {
    std::string text = "[";
    for (int i = 0; i < 999; ++i)
        text += i ? ",{}" : "{}";
    text += "]";  // 1,000 values: the array and its 999 objects
    Json tree;
    // Exactly 1,000 values fit a cap of 1,000, and with 999 both readers must give up. If they
    // counted differently, the limit would depend on which path read the text.
    EXPECT_TRUE(json_detail::ReadTextWithSimdjson(text, tree, 1000));
    EXPECT_FALSE(json_detail::ReadTextWithSimdjson(text, tree, 999));
    std::string error;
    EXPECT_FALSE(json_detail::BuildTree(text, json_detail::TreeFormat::Text, tree, &error, 999));
    EXPECT_NE(error.find("more than 999 values"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvana
