// The cache-busting query: "?p=" and 14 digits whose 1st and 8th digits are 1 to 7.
#include "src/server_calls/web_request_helper.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace orvana {
namespace {

TEST(WebRequestHelper, AppendsFourteenDigitsAlwaysWithAQuestionMark) {
    const std::regex form(R"(\?p=[1-7][0-9]{6}[1-7][0-9]{6}$)");
    std::set<std::string> seen;
    for (const std::string url : {"https://host/a/Viewer.json", "https://host/f?x=1", ""}) {
        for (int i = 0; i < 500; ++i) {
            const std::string randomized = WebRequestHelper::RandomizeUrl(url);
            ASSERT_TRUE(randomized.starts_with(url + "?p=")) << randomized;
            ASSERT_EQ(randomized.size(), url.size() + 3 + 14) << randomized;
            ASSERT_TRUE(std::regex_search(randomized, form)) << randomized;
            seen.insert(randomized.substr(url.size()));
        }
    }
    EXPECT_GT(seen.size(), 1490u);  // the numbers really vary
}

}  // namespace
}  // namespace orvana
