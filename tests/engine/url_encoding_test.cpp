/*
 * Compares percent-encoding with a table that gives, for each input, the result as a path segment
 * and as a query value.
 */
#include "engine/net/url_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncoding, DataCannotChangeWhichResourceIsAddressed) {
    struct Case {
        std::string input;
        std::string segment;
        std::string query;
    };
    // The two differ only for "." and "..": as whole segments they would be resolved as path
    // steps, so their dots are encoded. "..a" is an ordinary name and stays.
    std::vector<Case> cases = {
        {"Sistem Tata Surya", "Sistem%20Tata%20Surya", "Sistem%20Tata%20Surya"},
        {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
        {"a/b?c#d", "a%2Fb%3Fc%23d", "a%2Fb%3Fc%23d"},
        {"x=1&y=2+3", "x%3D1%26y%3D2%2B3", "x%3D1%26y%3D2%2B3"},
        {"..", "%2E%2E", ".."},
        {".", "%2E", "."},
        {"..a", "..a", "..a"},
        {"100%", "100%25", "100%25"},
        {"é", "%C3%A9", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A", "%00%0A"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::PercentEncodePathSegment(c.input), c.segment) << c.input;
        EXPECT_EQ(engine::PercentEncodeQueryValue(c.input), c.query) << c.input;
    }
}

}  // namespace
