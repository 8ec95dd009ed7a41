// How a text lies in its rectangle: its lines (wrapped at spaces, a word wider than the
// rectangle broken), the font size it is drawn at (shrunk to fit with Text::bestFit), where each
// line sits by the text's alignment, and the box the lines cover. The window draws glyphs at
// these places and the layout check measures them, so both see the same text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

namespace engine {

struct TextLine {
    std::u32string chars;
    float x = 0;      // left edge, canvas units
    float width = 0;  // without trailing blanks
};

struct TextLayout {
    // A text longer than this lays out its first code points only: scene documents are untrusted.
    static constexpr std::size_t kMaxCodePoints = 4096;
    // Where a line's baseline sits below its top, in line heights.
    static constexpr float kBaselineShare = 0.8f;

    std::vector<TextLine> lines;
    float fontSize = 0;
    float lineHeight = 0;
    float top = 0;            // the first line's top edge, canvas units (y up)
    ScreenRect ink{};         // the box the lines cover, canvas units; empty without lines
    bool clipped = false;     // lines, or characters, left out: the text is cut off
    bool brokeAWord = false;  // a word wider than the rectangle was broken inside
    bool shrunk = false;      // drawn smaller than its font size (best fit)

    float Baseline(std::size_t line) const {
        return top - lineHeight * (static_cast<float>(line) + kBaselineShare);
    }
};

struct TextStyle {
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = false;
    bool bestFit = false;
    float minFontSize = 10;
};

TextStyle StyleOf(const Text& text);

// Lays the text out in `rect` (canvas units). A rectangle without width does not wrap; one
// without height cuts nothing off.
TextLayout LayOutText(std::string_view text, const TextStyle& style, const ScreenRect& rect);
TextLayout LayOutText(const Text& text, const ScreenRect& rect);

}  // namespace engine
