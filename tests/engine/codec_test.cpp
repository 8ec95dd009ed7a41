// The byte codings the viewer and the back end share: Base64 against the RFC 4648 vectors in
// both alphabets, hexadecimal, percent-encoding of reserved, unreserved and UTF-8 bytes, UTF-8
// and its broken sequences, the malformed texts each decoder refuses, and the places of values
// in JSON text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/codec/base64.h"
#include "engine/codec/hex.h"
#include "engine/codec/json_text_positions.h"
#include "engine/codec/percent_encoding.h"
#include "engine/codec/utf8.h"

namespace engine {
namespace {

TEST(Base64, EncodesTheRfc4648VectorsInBothAlphabets) {
    struct Vector {
        std::string bytes, standard, urlSafe;
    };
    const std::vector<Vector> vectors = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        // The two alphabets differ in the last two sextets only.
        {"\xfb\xff\xbf", "+/+/", "-_-_"},
        {std::string("\0\x10\x83", 3), "ABCD", "ABCD"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(Base64Encode(v.bytes), v.standard) << v.standard;
        EXPECT_EQ(Base64UrlEncode(v.bytes), v.urlSafe) << v.standard;
        EXPECT_EQ(Base64Decode(v.standard), v.bytes) << v.standard;
        EXPECT_EQ(Base64Decode(v.urlSafe), v.bytes) << v.urlSafe;
    }
    // Every byte value survives the round trip.
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    EXPECT_EQ(Base64Decode(Base64UrlEncode(all)), all);
}

TEST(Base64, RefusesMalformedText) {
    for (const char* text : {
             "Zg=",       // padding short of the group
             "Zm8==",     // padding past the group
             "Zg===",     // three padding characters
             "Zm9v====",  // padding after a whole group
             "=",         // padding alone
             "Z",         // one character into a group
             "Zm9vY",     // likewise after a whole group
             "Zg==Zm8=",  // padding in the middle
             "Zm 9v",     // a blank
             "Zm9v\n",    // a line break
             "Zm*v",      // outside both alphabets
             "Zm9v.",     // the separator of a web token
         }) {
        EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
    }
    EXPECT_EQ(Base64Decode(std::string("Zm\0v", 4)), std::nullopt);
}

TEST(Hex, WritesTwoLowerCaseDigitsAByteHighNibbleFirst) {
    EXPECT_EQ(HexEncode(""), "");
    EXPECT_EQ(HexEncode(std::string("\x00\x0f\xf0\xff\x5a", 5)), "000ff0ff5a");
}

TEST(Utf8, EveryLengthRoundTripsAndBrokenBytesReadAsReplacements) {
    const std::u32string points = U"a\u00e9\u20ac\U0001F600";
    const std::string bytes = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(EncodeUtf8(points), bytes);
    EXPECT_EQ(DecodeUtf8(bytes), points);
    const struct {
        std::string text;
        std::u32string read;
    } broken[] = {
        {"\xff", U"\uFFFD"},  // no sequence starts so
        {"\x80"
         "a",
         U"\uFFFDa"},                   // a continuation byte alone
        {"\xc3", U"\uFFFD"},            // cut at the end
        {"\xe2\x82", U"\uFFFD\uFFFD"},  // cut at the end, one replacement a byte
        {"\xc3(", U"\uFFFD("},          // the next byte does not continue it
        {"\xf0\x9f\x98"
         "a",
         U"\uFFFD\uFFFD\uFFFDa"},
    };
    for (const auto& [text, read] : broken)
        EXPECT_EQ(DecodeUtf8(text), read) << text;
}

TEST(PercentEncoding, DataCannotChangeWhichResourceIsAddressed) {
    struct Case {
        std::string input, segment, query, path;
    };
    const std::vector<Case> cases = {
        {"Sistem Tata Surya", "Sistem%20Tata%20Surya", "Sistem%20Tata%20Surya",
         "Sistem%20Tata%20Surya"},
        {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
        {"a/b?c#d", "a%2Fb%3Fc%23d", "a%2Fb%3Fc%23d", "a/b%3Fc%23d"},
        {"x=1&y=2+3", "x%3D1%26y%3D2%2B3", "x%3D1%26y%3D2%2B3", "x%3D1%26y%3D2%2B3"},
        {"!*'();:@$,[]", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D",
         "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D"},
        {"..", "%2E%2E", "..", ".."},
        {".", "%2E", ".", "."},
        {"..a", "..a", "..a", "..a"},
        {"100%", "100%25", "100%25", "100%25"},
        {"é", "%C3%A9", "%C3%A9", "%C3%A9"},
        {"日本", "%E6%97%A5%E6%9C%AC", "%E6%97%A5%E6%9C%AC", "%E6%97%A5%E6%9C%AC"},
        {std::string("\0\n\x7f\xff", 4), "%00%0A%7F%FF", "%00%0A%7F%FF", "%00%0A%7F%FF"},
        {"orvana-lab/Sistem Tata Surya/ä+b.json",
         "orvana-lab%2FSistem%20Tata%20Surya%2F%C3%A4%2Bb.json",
         "orvana-lab%2FSistem%20Tata%20Surya%2F%C3%A4%2Bb.json",
         "orvana-lab/Sistem%20Tata%20Surya/%C3%A4%2Bb.json"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentEncodePathSegment(c.input), c.segment) << c.input;
        EXPECT_EQ(PercentEncodeQueryValue(c.input), c.query) << c.input;
        EXPECT_EQ(PercentEncodePath(c.input), c.path) << c.input;
        // What is encoded decodes to the same bytes, whichever decoder reads it.
        EXPECT_EQ(PercentDecode(c.segment), c.input) << c.segment;
        EXPECT_EQ(PercentDecodeQueryValue(c.query), c.input) << c.query;
    }
}

TEST(PercentEncoding, DecodesEscapesOfEitherCaseAndPlusByPlace) {
    EXPECT_EQ(PercentDecode("a%2fb%2Fc"), "a/b/c");
    EXPECT_EQ(PercentDecode("%C3%a9"), "é");
    EXPECT_EQ(PercentDecode("a+b"), "a+b");
    EXPECT_EQ(PercentDecodeQueryValue("a+b%2B"), "a b+");
    EXPECT_EQ(PercentDecode("%00"), std::string(1, '\0'));
}

TEST(PercentEncoding, RefusesTruncatedOrNonHexadecimalEscapes) {
    for (const char* text : {"%", "%4", "a%4", "%%41", "%G1", "%4g", "%-1", "%+1", "% 1", "100%"}) {
        EXPECT_EQ(PercentDecode(text), std::nullopt) << text;
        EXPECT_EQ(PercentDecodeQueryValue(text), std::nullopt) << text;
    }
}

TEST(JsonTextPositions, LinesAndColumnsCountCharactersFromOne) {
    const std::string text = "{\n  \"name\": \"Bumi \xc3\xa9\", \"id\": 5\n}";
    EXPECT_EQ(DescribePosition(PositionAt(text, 0)), "line 1, column 1");
    EXPECT_EQ(DescribePosition(PositionAt(text, text.find("\"name"))), "line 2, column 3");
    // The two bytes of "\xc3\xa9" are one column.
    EXPECT_EQ(DescribePosition(PositionAt(text, text.find("\"id"))), "line 2, column 21");
    EXPECT_EQ(DescribePosition(PositionAt(text, 10000)), "line 3, column 2");
}

TEST(JsonTextPositions, PathsReadAsPointersAndAsAReaderWritesThem) {
    JsonPath path = JsonPath().Key("assets").Key("objects").Index(2).Key("name");
    EXPECT_EQ(path.Pointer(), "/assets/objects/2/name");
    EXPECT_EQ(path.Display(), "assets.objects[2].name");
    JsonPath odd = JsonPath().Key("a/b").Key("c~d").Key("my key");
    EXPECT_EQ(odd.Pointer(), "/a~1b/c~0d/my key");
    EXPECT_EQ(odd.Display(), "[\"a/b\"][\"c~d\"][\"my key\"]");
    EXPECT_EQ(JsonPath().Display(), "");
    JsonPath deep;
    for (int i = 0; i < 40; ++i)
        deep.PushIndex(0);
    EXPECT_EQ(deep.Display(), "[0][0][0][0]...[0][0][0][0]");
}

TEST(JsonTextPositions, LocatesKeysAndValuesByPointerTheLastRepeatWinning) {
    const std::string text =
        R"({"assets": {"objects": [{"id": 1}, {"id": "2", "id": 3}], "sky": {}}, "a/b": [[]]})";
    auto found = LocateJsonValues(
        text, {"/assets/objects/1/id", "/assets/sky", "/a~1b/0", "/missing", ""}, 64);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(text.substr(found["/assets/objects/1/id"].value_offset, 1), "3");
    EXPECT_EQ(text.substr(found["/assets/objects/1/id"].key_offset, 4), "\"id\"");
    EXPECT_EQ(found["/assets/objects/1/id"].depth, 4u);
    EXPECT_EQ(text.substr(found["/assets/sky"].value_offset, 2), "{}");
    EXPECT_EQ(found["/a~1b/0"].key_offset, JsonValuePlace::kNone);
    EXPECT_EQ(found[""].value_offset, 0u);
}

TEST(JsonTextPositions, TheScanEndsWhereTheTextBreaksWithThePathThere) {
    struct Case {
        std::string text;
        JsonScanResult::End end;
        std::string at;  // the text from where the scan ended
        std::string path;
    } cases[] = {
        {R"({"a": [1, {"b": 2}], "c": null})", JsonScanResult::End::Done, "", ""},
        {R"({"a": {"b": 1,}})", JsonScanResult::End::Malformed, "}}", "a"},
        {R"({"a": [1 2]})", JsonScanResult::End::Malformed, "2]}", "a[0]"},
        {R"({"a": "unterminated)", JsonScanResult::End::Malformed, "", "a"},
        {R"({"a": "ends in a backslash\)", JsonScanResult::End::Malformed, "", "a"},
        {"\xEF\xBB\xBF {\"a\": 1}", JsonScanResult::End::Done, "", ""},
        {R"({"k\u00e9y": {"x": )", JsonScanResult::End::Malformed, "", "k\xc3\xa9y.x"},
        {"[[[[1]]]]", JsonScanResult::End::TooDeep, "[1]]]]", "[0][0][0]"},
    };
    for (const Case& c : cases) {
        JsonScanResult result = ScanJsonValues(c.text, 3, {});
        EXPECT_EQ(result.end, c.end) << c.text;
        EXPECT_EQ(c.text.substr(result.offset), c.at) << c.text;
        EXPECT_EQ(result.path.Display(), c.path) << c.text;
    }
    // A visitor that stops, and a stop offset, end the scan before that value.
    const std::string text = R"({"a": 1, "b": {"c": 2}})";
    JsonScanResult stopped = ScanJsonValues(
        text, 8,
        [](const JsonPath& path, const JsonValuePlace&) { return path.Display() != "b.c"; });
    EXPECT_EQ(stopped.end, JsonScanResult::End::Stopped);
    EXPECT_EQ(text.substr(stopped.offset), "2}}");
    JsonScanResult cut = ScanJsonValues(text, 8, {}, text.find("{\"c"));
    EXPECT_EQ(cut.end, JsonScanResult::End::Stopped);
    EXPECT_EQ(cut.path.Display(), "b");
}

}  // namespace
}  // namespace engine
