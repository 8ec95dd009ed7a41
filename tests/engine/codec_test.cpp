// The byte codings the viewer and the back end share: Base64 against the RFC 4648 vectors in
// both alphabets, percent-encoding of reserved, unreserved and UTF-8 bytes, and the malformed
// texts each decoder refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/codec/base64.h"
#include "engine/codec/percent_encoding.h"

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

}  // namespace
}  // namespace engine
