// Reading and writing records over their field lists: empty values for missing or mistyped
// keys, forgiving numbers, declaration order, round trips, and the reader on a public suite.
#include "src/records/json_serializable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace orvana {
namespace {

// The smallest record here. It is nested in Sample on its own and inside a list, and it serves as
// the base of Derived, so a change to its fields alters the expected text in several tests.
struct Inner : JSONSerializeable<Inner> {
    std::string name;
    int score = 0;
    // The order of this tuple is the order in which the keys are written, so moving an entry
    // changes the text the tests compare against.
    static constexpr auto Fields() {
        return std::make_tuple(Field("name", &Inner::name), Field("score", &Inner::score));
    }
    bool operator==(const Inner&) const = default;
};

// One field for each kind of value under test: numbers, text, a flag, a vector, a nested record,
// lists, a map and a free-form tree. The initial values matter, because a default Sample is what
// the tests expect from missing or mistyped keys.
struct Sample : JSONSerializeable<Sample> {
    int id = 0;
    std::string title;
    bool flag = false;
    std::int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    // The braces give zeros. Without them the components of a default record could be
    // indeterminate, and comparing two default records would mean nothing.
    glm::vec3 where{};
    Inner inner;
    std::vector<std::string> tags;
    std::vector<Inner> items;
    std::map<std::string, int> counts;
    Json extra;
    static constexpr auto Fields() {
        return std::make_tuple(Field("id", &Sample::id), Field("title", &Sample::title),
                               Field("flag", &Sample::flag), Field("big", &Sample::big),
                               Field("ratio", &Sample::ratio), Field("precise", &Sample::precise),
                               Field("where", &Sample::where), Field("inner", &Sample::inner),
                               Field("tags", &Sample::tags), Field("items", &Sample::items),
                               Field("counts", &Sample::counts), Field("extra", &Sample::extra));
    }
    // Compares every member, floats included, with exact equality. A round trip must therefore
    // give back the identical float and double, not just a close one.
    bool operator==(const Sample&) const = default;
};

// A derived record: the base's keys come first.
struct Derived : JSONSerializeable<Derived, Inner> {
    std::string path;
    static constexpr auto Fields() {
        // The pointers in Inner::Fields() point to members of Inner and still apply here, because
        // Derived inherits them. Concatenating in this order puts name and score ahead of path.
        return std::tuple_cat(Inner::Fields(), std::make_tuple(Field("path", &Derived::path)));
    }
    bool operator==(const Derived&) const = default;
};

// Gives every field a value that differs from its default, so a field lost in writing or reading
// shows up as a difference. A new field in Sample needs a value here for the same reason.
Sample Populated() {
    Sample sample;
    sample.id = 7;
    sample.title = "Sol \"system\"";
    sample.flag = true;
    // This is 2^53 + 1, which a double cannot hold: passing through one would give
    // 9007199254740992. It proves that 64-bit integers stay integers all the way.
    sample.big = 9007199254740993;
    // Widened to double, 0.1f is about 0.10000000149. The expected text has plain 0.1, so floats
    // must be written in the shortest form that reads back as the same float.
    sample.ratio = 0.1f;
    sample.precise = 0.1;
    sample.where = {1.5f, -2.0f, 0.25f};
    sample.inner.name = "in";
    sample.inner.score = 3;
    sample.tags = {"a", "b"};
    // Copies inner as it stands now, so this has to come after its name and score are set. The
    // empty first element shows that default records inside a list are written too.
    sample.items = {Inner{}, sample.inner};
    sample.counts = {{"x", 1}, {"y", 2}};
    // The key z stands before a on purpose: the expected text keeps that order, so a tree type
    // that sorts its keys would fail.
    sample.extra = Json::parse(R"({"z":1,"a":[true,null]})");
    return sample;
}

TEST(JsonSerializeable, MissingKeysGiveEmptyValues) {
    const Sample sample = Sample::CreateFromJSON(R"({"title":"only"})");
    Sample expected;
    expected.title = "only";
    EXPECT_EQ(sample, expected);
    EXPECT_TRUE(sample.extra.is_null());
    EXPECT_EQ(sample.where, glm::vec3(0.0f));
}

TEST(JsonSerializeable, UnknownKeysAndWrongTypesGiveEmptyValues) {
    // Nothing is coerced between kinds: "7" is not read as 7, 1 is not read as true, and an array
    // is not taken for a vector, which is written as an object with x, y and z.
    const Sample sample = Sample::CreateFromJSON(R"({
        "unknown": {"deep": [1, 2]}, "id": "7", "title": 5, "flag": 1, "big": "x",
        "ratio": null, "where": [1, 2, 3], "inner": "text", "tags": {"a": 1},
        "items": [7, {"name": "ok", "score": true}], "counts": [1]})");
    Sample expected;
    // A list element of the wrong type keeps its place as an empty record, so 7 becomes Inner{}
    // and the indexes after it do not shift. In the second element only the bad score is lost; the
    // name survives.
    expected.items = {Inner{}, Inner{}};
    expected.items[1].name = "ok";
    EXPECT_EQ(sample, expected);
}

TEST(JsonSerializeable, NumbersConvertBetweenIntegerAndFloatingForms) {
    struct Case {
        const char* json;
        int id;
        std::int64_t big;
        float ratio;
    };
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. A number outside the
    // field's range gives 0 rather than wrapping or clamping: 2147483648 is one past the largest
    // int, 1e19 is above the 64-bit maximum of about 9.22e18, and 1e300 does not become an
    // infinite float. The value 3.4e38 still fits, just under the float limit.
    const Case cases[] = {
        {R"({"id": 1, "big": 1, "ratio": 1})", 1, 1, 1.0f},
        {R"({"id": 1.0, "big": 2.0, "ratio": 0.5})", 1, 2, 0.5f},
        {R"({"id": 2.9, "big": -2.9, "ratio": -3})", 2, -2, -3.0f},
        {R"({"id": 2147483647, "big": 18446744073709551615, "ratio": 1e300})", 2147483647, 0, 0},
        {R"({"id": 2147483648, "big": -9223372036854775808, "ratio": 1e-300})", 0,
         std::numeric_limits<std::int64_t>::min(), 0},
        {R"({"id": -1e30, "big": 1e19, "ratio": 3.4e38})", 0, 0, 3.4e38f},
    };
    for (const Case& c : cases) {
        const Sample sample = Sample::CreateFromJSON(c.json);
        EXPECT_EQ(sample.id, c.id) << c.json;
        EXPECT_EQ(sample.big, c.big) << c.json;
        EXPECT_FLOAT_EQ(sample.ratio, c.ratio) << c.json;
    }
}

TEST(JsonSerializeable, WritesCompactTextInDeclarationOrder) {
    // Pins the exact bytes: no spaces, quotes escaped, whole floating numbers written with ".0" as
    // in -2.0, and the map's entries in key order.
    EXPECT_EQ(Populated().CreateToJSON(),
              R"({"id":7,"title":"Sol \"system\"","flag":true,"big":9007199254740993,)"
              R"("ratio":0.1,"precise":0.1,"where":{"x":1.5,"y":-2.0,"z":0.25},)"
              R"("inner":{"name":"in","score":3},"tags":["a","b"],)"
              R"("items":[{"name":"","score":0},{"name":"in","score":3}],)"
              R"("counts":{"x":1,"y":2},"extra":{"z":1,"a":[true,null]}})");
    // Default values are written out, never left out, and an unset extra appears as null.
    EXPECT_EQ(Sample{}.CreateToJSON(),
              R"({"id":0,"title":"","flag":false,"big":0,"ratio":0.0,"precise":0.0,)"
              R"("where":{"x":0.0,"y":0.0,"z":0.0},"inner":{"name":"","score":0},"tags":[],)"
              R"("items":[],"counts":{},"extra":null})");
}

TEST(JsonSerializeable, RoundTripsThroughTextAndTrees) {
    const Sample original = Populated();
    const std::string text = original.CreateToJSON();
    const Sample back = Sample::CreateFromJSON(text);
    EXPECT_EQ(back, original);
    // Writing the record again must give the same bytes, which catches differences in form that
    // comparing the fields would miss, such as the order of keys.
    EXPECT_EQ(back.CreateToJSON(), text);

    // Nesting through trees, as request bodies and saved files do.
    Json tree = original.ToJson();
    Sample fromTree;
    fromTree.FromJson(tree);
    EXPECT_EQ(fromTree, original);
}

TEST(JsonSerializeable, DerivedRecordsWriteBaseKeysFirst) {
    Derived derived;
    derived.name = "Tree";
    derived.score = 2;
    derived.path = "Models/Tree.prefab";
    const std::string text = derived.CreateToJSON();
    EXPECT_EQ(text, R"({"name":"Tree","score":2,"path":"Models/Tree.prefab"})");
    EXPECT_EQ(Derived::CreateFromJSON(text), derived);
}

TEST(JsonSerializeable, TextThatIsNotARecordIsAClearFailure) {
    // Covers no text, cut-off text, valid JSON whose top level is not an object, two documents in
    // a row and a trailing comma. TryCreateFromJSON reports each with an empty result, while
    // CreateFromJSON hides the failure behind a default record.
    for (const char* text : {"", "{", "nul", "[1, 2]", "\"text\"", "{} {}", "{\"a\":1,}"}) {
        EXPECT_FALSE(Sample::TryCreateFromJSON(text).has_value()) << text;
        EXPECT_EQ(Sample::CreateFromJSON(text), Sample{}) << text;
    }
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length. As a plain C string this would end at the NUL byte and
    // be read as "{}", which is accepted.
    EXPECT_FALSE(Sample::TryCreateFromJSON("{}\0{\"id\":1}"sv).has_value());
    EXPECT_TRUE(Sample::TryCreateFromJSON(" {} ").has_value());
}

TEST(JsonSerializeable, GenericValuesReadAndWriteText) {
    std::vector<Inner> list;
    ASSERT_TRUE(ReadJsonText(R"([{"name":"a","score":1},{"name":"b"}])", list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "b");
    EXPECT_EQ(WriteJsonText(list), R"([{"name":"a","score":1},{"name":"b","score":0}])");
    // A failed read must leave the target alone: the list still holds the two records from before.
    EXPECT_FALSE(ReadJsonText("[", list));
    EXPECT_EQ(list.size(), 2u);
}

TEST(JsonSerializeable, RefusesNestingDeeperThanTheLimit) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    Json tree;
    std::string error;
    // The limit itself is allowed and one level more is refused, so the pair of checks fixes the
    // boundary exactly.
    EXPECT_TRUE(ParseJsonText(nested(kMaxJsonDepth), tree, &error)) << error;
    EXPECT_FALSE(ParseJsonText(nested(kMaxJsonDepth + 1), tree, &error));
    EXPECT_NE(error.find("nesting"), std::string::npos) << error;
    // The error argument may be left out when only the verdict matters. This text is already bad
    // syntax at its second brace, where a key should stand.
    EXPECT_FALSE(ParseJsonText(std::string(1000000, '{'), tree));
}

// Whoever wrote a broken document learns where: the line and column of the byte at fault (from
// its offset, whatever tokenizer reads the text) and the path of keys to it.
TEST(JsonSerializeable, RefusalsSayWhereInTheText) {
    // The object is the first level, so the arrays reach level 513 at the 512th bracket. Six
    // characters come before the first bracket, which puts that one at column 6 + 512 = 518, the
    // position expected below.
    const std::string deep =
        "{\"a\": " + std::string(kMaxJsonDepth, '[') + "1" + std::string(kMaxJsonDepth, ']') + "}";
    // The text is a std::string rather than a C string so that a case can carry a NUL byte in its
    // middle.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"{\n  \"assets\": {\n    \"objects\": [{\"id\": 1,}]\n  }\n}",
         "line 3, column 26, at assets.objects[0]: syntax error while parsing object key - "
         "unexpected '}'; expected string literal"},
        {"{\"name\": \"Bumi\n\"}",
         "line 1, column 15, at name: syntax error while parsing "
         "value - invalid string: control character U+000A (LF)"},
        {"", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
        {"{\"sky\": {\"exposure\": 1e999}}",
         "line 1, column 22, at sky.exposure: number overflow parsing '1e999'"},
        {std::string("{\"a\": \"x\0\"}", 12), "line 1, column 9, at a: NUL byte in JSON text"},
        {deep, "line 1, column 518, at a[0][0][0]...[0][0][0][0]: nesting deeper than 512"},
    };
    for (const Case& c : cases) {
        Json tree;
        std::string error;
        EXPECT_FALSE(ParseJsonText(c.text, tree, &error));
        // Only the start of the message is compared, so a case may stop before the message does. A
        // message shorter than expected still fails.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
    std::string error;
    // With a cap of 4, the outer array, 0, the inner array and 1 use it up. The 2 is the fifth
    // value: it stands at column 9 and is element 1 of element 1. The tree goes into a temporary
    // that lives until the call is over.
    EXPECT_FALSE(json_detail::BuildTree("[0, [1, 2], 3]", json_detail::TreeFormat::Text,
                                        *std::make_unique<Json>(), &error, 4));
    EXPECT_EQ(error, "line 1, column 9, at [1][1]: more than 4 values");
}

TEST(JsonSerializeable, RepeatedKeysKeepTheirFirstPlaceAndTakeTheLastValue) {
    // Narrow objects find a repeated key by a scan, wide ones through an index: both the same.
    for (int width : {3, 40}) {
        std::string text = "{";
        for (int i = 0; i < width; ++i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        // Repeats k1 and k2 and adds one new key, last, which is why the size expected below is
        // width + 1. The repeats inside k2 and last check the same rule in nested objects.
        text +=
            "\"k1\":\"again\",\"k2\":{\"in\":[1,{\"a\":1,\"a\":[2]}]},\"last\":[{\"a\":1,\"a\":2}]"
            "}";
        Json tree;
        ASSERT_TRUE(ParseJsonText(text, tree)) << width;
        ASSERT_EQ(tree.size(), static_cast<std::size_t>(width + 1)) << width;
        EXPECT_EQ(tree.begin().key(), "k0");
        // k1 is still second although its value now comes from the end of the text.
        EXPECT_EQ(std::next(tree.begin()).key(), "k1");
        EXPECT_EQ(tree["k1"], "again");
        EXPECT_EQ(DumpJsonText(tree["k2"]), R"({"in":[1,{"a":[2]}]})");
        EXPECT_EQ(tree["last"][0].size(), 1u);
        EXPECT_EQ(tree["last"][0]["a"], 2);
    }
}

// Counted on a small cap: the real one is a few million values (its agreement with the document
// byte cap is shown by the scene tests).
TEST(JsonSerializeable, RefusesMoreValuesThanTheLimit) {
    // An array of count zeros holds count + 1 values, because the array itself is counted.
    auto zeros = [](std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i)
            text += i ? ",0" : "0";
        return text + "]";
    };
    constexpr std::size_t kCap = 1000;
    Json tree;
    std::string error;
    for (const auto format : {json_detail::TreeFormat::Text, json_detail::TreeFormat::Cbor}) {
        // Encodes the same document in either format, so one pair of checks covers both readers.
        auto bytes = [&](std::size_t count) {
            if (format == json_detail::TreeFormat::Text)
                return zeros(count);
            const std::vector<std::uint8_t> cbor = Json::to_cbor(Json::parse(zeros(count)));
            return std::string(cbor.begin(), cbor.end());
        };
        // 999 zeros and their array make exactly 1,000 values, which fits the cap; one more zero
        // must fail.
        EXPECT_TRUE(json_detail::BuildTree(bytes(kCap - 1), format, tree, &error, kCap)) << error;
        EXPECT_FALSE(json_detail::BuildTree(bytes(kCap), format, tree, &error, kCap))
            << "the array counts too";
        EXPECT_NE(error.find("more than 1000 values"), std::string::npos) << error;
    }
}

TEST(JsonSerializeable, WritesInvalidUtf8WithoutThrowing) {
    Inner inner;
    // The byte 0xFF never occurs in valid UTF-8. The library's dump throws on it by default; here
    // it must come out as U+FFFD, the bytes EF BF BD.
    inner.name = "bad \xff byte";
    EXPECT_EQ(inner.CreateToJSON(), "{\"name\":\"bad \xEF\xBF\xBD byte\",\"score\":0}");
}

// Binary mode keeps each byte as stored, including line endings and NUL bytes. A file that cannot
// be opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every file of the public parsing suite through the reader the records use: y_ accepted, n_
// refused, i_ either way; none may crash.
TEST(JsonSerializeable, ReaderHandlesThePublicParsingSuite) {
    const std::filesystem::path folder =
        std::filesystem::path(ORVANA_SHARED_TESTDATA) / "json-test-suite" / "test_parsing";
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "shared test data not found at " << folder;
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = FileText(entry.path());
        Json tree;
        std::string error;
        // A refusal also scans the text again to say where: that scan meets every hostile text.
        const bool accepted = ParseJsonText(bytes, tree, &error);
        // The result is dropped on purpose: filling a record from any of these texts only has to
        // end without a crash.
        Sample::TryCreateFromJSON(bytes);
        if (name.starts_with("y_")) {
            EXPECT_TRUE(accepted) << name;
        } else if (name.starts_with("n_")) {
            EXPECT_FALSE(accepted) << name;
        }
        if (!accepted) {
            EXPECT_FALSE(error.empty()) << name;
        }
        if (accepted)
            DumpJsonText(tree);
        ++files;
    }
    // Guards against passing on an empty or incomplete folder, where the loop would check little
    // or nothing.
    EXPECT_GT(files, 300);
}

// The reader builds the very tree the library's own builder does, from text and from the saved
// files' binary form: the same dump for every document both accept. Returns how many were compared.
int CompareWithTheLibrarysTree(const std::vector<std::filesystem::path>& paths) {
    int compared = 0;
    for (const auto& path : paths) {
        const std::string text = FileText(path);
        Json expected;
        try {
            // A document the library itself refuses has nothing to compare with, so it is skipped
            // and not counted.
            expected = Json::parse(text);
        } catch (const Json::exception&) {
            continue;
        }
        Json tree;
        if (!ParseJsonText(text, tree))
            continue;  // a NUL byte or too deep: refused on purpose
        EXPECT_EQ(DumpJsonText(tree), DumpJsonText(expected)) << path;
        Json fromBinary;
        std::string error;
        // The binary form is made from the library's tree, not from ours, so this check does not
        // depend on the text reader being right.
        const std::vector<std::uint8_t> cbor = Json::to_cbor(expected);
        EXPECT_TRUE(json_detail::BuildTree(std::string(cbor.begin(), cbor.end()),
                                           json_detail::TreeFormat::Cbor, fromBinary, &error))
            << path << ": " << error;
        EXPECT_EQ(DumpJsonText(fromBinary), DumpJsonText(expected)) << path;
        ++compared;
    }
    return compared;
}

// The repository's own documents: the scene fixture and the sample content.
TEST(JsonSerializeable, ReaderBuildsTheLibraryBuildersTreeOfTheSampleDocuments) {
    std::vector<std::filesystem::path> paths;
    // This iterator throws if the data folder is missing, so the test fails there instead of
    // comparing a shorter list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(ORVANA_SOURCE_DIR) / "data")) {
        if (entry.path().extension() == ".json")
            paths.push_back(entry.path());
    }
    paths.push_back(std::filesystem::path(ORVANA_SOURCE_DIR) /
                    "tests/scene_loading/fixtures/Viewer.json");
    // Every one of them is valid JSON that both readers take.
    EXPECT_EQ(CompareWithTheLibrarysTree(paths), static_cast<int>(paths.size()));
}

TEST(JsonSerializeable, ReaderBuildsTheLibraryBuildersTreeOfThePublicSuite) {
    const std::filesystem::path suite =
        std::filesystem::path(ORVANA_SHARED_TESTDATA) / "json-test-suite" / "test_parsing";
    if (!std::filesystem::is_directory(suite)) {
        GTEST_SKIP() << "shared test data not found at " << suite;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(suite))
        paths.push_back(entry.path());
    // Only documents that both readers accept are counted, so the floor is far below the number of
    // files.
    EXPECT_GT(CompareWithTheLibrarysTree(paths), 100);
}

}  // namespace
}  // namespace orvana
