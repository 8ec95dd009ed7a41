// Text metrics for layout. The headless UI uses one fixed advance per character: every Unicode
// code point is 0.5 x font size wide and a line is 1.2 x font size high; rich-text tags take no
// width. Deterministic, so layout tests do not depend on fonts installed on the machine.
#pragma once

#include <string_view>

namespace engine {

struct TextMeasure {
    static constexpr float kAdvancePerFontSize = 0.5f;
    static constexpr float kLineHeightPerFontSize = 1.2f;

    // Width of the widest line.
    static float Width(std::string_view text, float font_size, bool rich_text = false);
    static float Height(std::string_view text, float font_size);
};

}  // namespace engine
