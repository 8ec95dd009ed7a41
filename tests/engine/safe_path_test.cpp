// Safe path components: any name becomes one harmless component, long names cut on a character
// boundary.
#include "engine/codec/safe_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::SafePathComponent;

// Checks how SafePathComponent turns arbitrary bytes into one file name. The first test compares a
// table of names with their exact results, and the second covers the length limit, which counts
// bytes and not characters.
TEST(SafePathComponent, TurnsAnyNameIntoOneHarmlessComponent) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Replacement goes byte by byte, so a broken sequence of three bytes gives three underscores.
    // Dots change only at the start: in "../../etc/passwd" the first two dots and the slash give
    // "___", while the later ".." stays.
    std::vector<Case> cases = {
        {"Sistem Tata Surya", "Sistem Tata Surya"},
        {"photo 1.PNG", "photo 1.PNG"},
        {"Ünïcödé 日本語 ✓", "Ünïcödé 日本語 ✓"},
        {"a.b..c", "a.b..c"},
        {"", "_"},
        {".", "_"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"...x", "___x"},
        {"../../etc/passwd", "___.._etc_passwd"},
        {"/absolute", "_absolute"},
        {"back\\slash", "back_slash"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"tab\tnew\nline\x7f", "tab_new_line_"},
        {"bad \xff\xfe utf8", "bad __ utf8"},
        {"overlong \xc0\xaf", "overlong __"},
        {"surrogate \xed\xa0\x80", "surrogate ___"},
        {"cut \xe6\x97", "cut __"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafePathComponent(c.name), c.expected) << c.name;
    }
}

TEST(SafePathComponent, LongNamesAreCutOnACharacterBoundary) {
    std::string ascii(500, 'a');
    EXPECT_EQ(SafePathComponent(ascii), std::string(engine::kMaxSafePathComponentBytes, 'a'));

    // 199 ASCII bytes and then a 3-byte character: the character does not fit and is dropped.
    std::string mixed = std::string(199, 'b') + "日本";
    // The whole character would need 199 + 3 = 202 bytes, so the result may end below the limit.
    EXPECT_EQ(SafePathComponent(mixed), std::string(199, 'b'));
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "日";
    std::string safe = SafePathComponent(wide);
    // Of the 300 bytes, 66 characters fill 198; a 67th would need 201 and is left out whole.
    EXPECT_EQ(safe.size(), 198u);
    EXPECT_EQ(safe, wide.substr(0, 198));
}

}  // namespace
