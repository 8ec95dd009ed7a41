// Text layout: wrapping at blanks inside the width, words broken only when wider than it, the cut
// to the height with its ellipsis, placement by alignment, best fit, and untrusted lengths.
#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text_measure.h"

namespace engine {
namespace {

// Lays out short texts and checks the TextLayout that comes back: its lines, their widths and
// places, and the flags that tell whether a word was broken, text was cut off or the font shrank.
// Expected widths come from TextMeasure at the same font size instead of fixed numbers, so a
// rectangle can be made to hold, say, two words and not three. LinesOf reduces a layout to its
// characters for comparing, and Size gives a style that differs from the default in the font size
// alone.
std::vector<std::u32string> LinesOf(const TextLayout& layout) {
    std::vector<std::u32string> lines;
    for (const TextLine& line : layout.lines)
        lines.push_back(line.chars);
    return lines;
}

TextStyle Size(float font_size) {
    TextStyle style;
    style.fontSize = font_size;
    return style;
}

TEST(TextLayout, WrapsAtBlanksInsideTheWidthAndBreaksOnlyTooLongWords) {
    const float size = 20;
    const float word = TextMeasure::Width("lorem", size);
    const float blank = TextMeasure::Width(" ", size);
    // Room for two words and a blank, not three.
    const ScreenRect rect{0, 0, 2 * word + blank + 1, 0};
    const TextLayout layout = LayOutText("lorem lorem lorem lorem lorem", Size(size), rect);
    // Five words go two, two and one to a line. The blank at each break belongs to neither line,
    // so the strings have none at their ends.
    EXPECT_EQ(LinesOf(layout),
              (std::vector<std::u32string>{U"lorem lorem", U"lorem lorem", U"lorem"}));
    for (const TextLine& line : layout.lines)
        EXPECT_LE(line.width, rect.width);
    EXPECT_FALSE(layout.brokeAWord);
    EXPECT_FALSE(layout.clipped) << "a rectangle without height cuts nothing off";

    // Twenty letters without a blank, in a rectangle as wide as five: the way to stay inside the
    // width is to break the word.
    const TextLayout broken = LayOutText("Supercalifragilistic", Size(size), {0, 0, word, 0});
    EXPECT_TRUE(broken.brokeAWord);
    EXPECT_GT(broken.lines.size(), 1u);
    for (const TextLine& line : broken.lines)
        EXPECT_LE(line.width, word + 0.01f);
    // The empty rectangle has width 0, which sets no limit, so the line break alone makes the two
    // lines.
    EXPECT_EQ(LayOutText("a\nb", Size(size), {}).lines.size(), 2u) << "line breaks hold";
}

TEST(TextLayout, LinesPastTheHeightAreCutOffWithAnEllipsis) {
    const float size = 20;
    const float line_height = TextMeasure::kLineHeightPerFontSize * size;
    // Each line holds two words, so the five words need three lines and the height has room for
    // two.
    const float width = TextMeasure::Width("lorem lorem", size) + 1;
    const TextLayout layout =
        LayOutText("lorem lorem lorem lorem lorem", Size(size), {0, 0, width, 2 * line_height});
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_TRUE(layout.clipped);
    EXPECT_EQ(layout.lines.back().chars.back(), U'\u2026');
    // The last line is measured with its ellipsis, which has to fit inside the width too.
    EXPECT_LE(layout.lines.back().width, width);
    EXPECT_LE(layout.ink.height, 2 * line_height + 0.01f);
}

TEST(TextLayout, AlignmentPlacesTheLinesInTheRectangle) {
    const float size = 10;
    // The rectangle spans x 100 to 400 and y 200 to 260, with y growing upwards: its centre is
    // 250, 230, and an upper line has its top at 260.
    const ScreenRect rect{100, 200, 300, 60};
    const float width = TextMeasure::Width("ab", size);
    const float height = TextMeasure::kLineHeightPerFontSize * size;
    struct Case {
        TextAnchor anchor;
        float x, top;
    };
    for (const Case& c : {
             Case{TextAnchor::UpperLeft, 100, 260},
             Case{TextAnchor::UpperCenter, 250 - width / 2, 260},
             Case{TextAnchor::MiddleCenter, 250 - width / 2, 230 + height / 2},
             Case{TextAnchor::MiddleRight, 400 - width, 230 + height / 2},
             Case{TextAnchor::LowerLeft, 100, 200 + height},
             Case{TextAnchor::LowerRight, 400 - width, 200 + height},
         }) {
        TextStyle style = Size(size);
        style.alignment = c.anchor;
        const TextLayout layout = LayOutText("ab", style, rect);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_NEAR(layout.lines[0].x, c.x, 1e-3) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.top, c.top, 1e-3) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.ink.x, c.x, 1e-3);
        EXPECT_NEAR(layout.ink.width, width, 1e-3);
        EXPECT_NEAR(layout.ink.y + layout.ink.height, c.top, 1e-3);
    }
}

TEST(TextLayout, BestFitShrinksToTheLargestSizeThatFitsWhole) {
    TextStyle style = Size(40);
    style.bestFit = true;
    style.minFontSize = 12;
    const std::string text = "Choose the planet closest to the Sun";
    const ScreenRect rect{0, 0, 300, 60};
    const TextLayout fitted = LayOutText(text, style, rect);
    EXPECT_TRUE(fitted.shrunk);
    EXPECT_FALSE(fitted.clipped);
    EXPECT_FALSE(fitted.brokeAWord);
    EXPECT_LT(fitted.fontSize, 40);
    EXPECT_LE(fitted.ink.height, rect.height + 0.01f);
    // Being the largest that fits is checked from the other side: one size more, laid out without
    // best fit, must lose text or break a word.
    style.fontSize = fitted.fontSize + 1;
    style.bestFit = false;
    const TextLayout larger = LayOutText(text, style, rect);
    EXPECT_TRUE(larger.clipped || larger.brokeAWord) << "one size up does not fit";

    style.bestFit = true;
    style.fontSize = 40;
    const TextLayout hopeless = LayOutText(text + text + text + text, style, {0, 0, 100, 20});
    EXPECT_EQ(hopeless.fontSize, 12) << "the minimum when nothing fits";
    EXPECT_TRUE(hopeless.clipped);
    EXPECT_FALSE(LayOutText("Sun", style, rect).shrunk) << "a text that fits keeps its size";
}

TEST(TextLayout, AnUntrustedLengthIsCappedAndOddSizesLayNothingOut) {
    // With no height to cut at, the clipped flag here comes from the cap on code points alone.
    const TextLayout layout = LayOutText(std::string(10000, 'x'), Size(10), {});
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].chars.size(), TextLayout::kMaxCodePoints);
    EXPECT_TRUE(layout.clipped);
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(LayOutText("text", Size(size), {0, 0, 100, 100}).lines.empty()) << size;
    TextStyle rich = Size(10);
    rich.richText = true;
    EXPECT_EQ(LinesOf(LayOutText("<b>bold</b>", rich, {})), std::vector<std::u32string>{U"bold"});
}

}  // namespace
}  // namespace engine
