// Shared links: the three values are read percent-decoded; a link missing one, or whose author
// id or scene name would not be a plain folder name, is refused with the reason.
#include <gtest/gtest.h>

#include "src/scene_entry/shared_link.h"

namespace {

using orvana::ParseSharedLink;

TEST(SharedLinkTest, ReadsTheThreeValues) {
    auto link = ParseSharedLink(
        "orvana-lab://scene?uid=sari-wulandari&name=Siklus%20Air&author=Sari+Wulandari");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->uid, "sari-wulandari");
    EXPECT_EQ(link->sceneName, "Siklus Air");
    EXPECT_EQ(link->authorName, "Sari Wulandari");
}

TEST(SharedLinkTest, AFormattedLinkReadsBackWhateverTheValuesHold) {
    const orvana::SharedLink scene{"guru-01", "Air & Api = 2?", "Budi #1 + Sari"};
    auto link = ParseSharedLink(orvana::FormatSharedLink(scene));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->uid, scene.uid);
    EXPECT_EQ(link->sceneName, scene.sceneName);
    EXPECT_EQ(link->authorName, scene.authorName);
}

TEST(SharedLinkTest, RefusesMissingAndUnsafeValues) {
    for (const char* text : {
             "https://example.org/scene?uid=a&name=b&author=c",
             "orvana-lab://scene?uid=a&name=b",
             "orvana-lab://scene?uid=&name=b&author=c",
             "orvana-lab://scene?uid=..&name=b&author=c",
             "orvana-lab://scene?uid=a&name=..%2Fetc&author=c",
             "orvana-lab://scene?uid=a&name=b%2Fc&author=c",
             "orvana-lab://scene?uid=a&name=b&author=c%0Ad",
             "orvana-lab://scene?uid=a&name=b%2&author=c",
             "orvana-lab://scene?uid=a&name=.hidden&author=c",
         }) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(ParseSharedLink(text, &why));
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
