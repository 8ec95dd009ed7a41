// Text metrics for layout, the same headless and in the window: each code point advances by its
// width in DejaVu Sans (the window's default font; a generated table, scripts/font_advances.py),
// a line is 1.2 x the font size high, rich-text tags take no width. Deterministic, so layout tests
// do not depend on the fonts installed on the machine.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct TextMeasure {
    static constexpr float kLineHeightPerFontSize = 1.2f;

    // The advance of one code point at font size 1. Code points the table lacks take the width
    // of a wide letter (a full em for East Asian scripts).
    static float Advance(char32_t code_point);
    // Width of the widest line, without wrapping.
    static float Width(std::string_view text, float font_size, bool rich_text = false);
    static float Height(std::string_view text, float font_size);
};

// The text without rich-text tags ("<b>", "</color>", "<size=20>").
std::string StripRichText(std::string_view text);

}  // namespace engine
