// Greedy line breaking at spaces on the shared advances, a binary search for the best-fit size,
// then the cut to the rectangle's height and the placement by alignment.
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/codec/utf8.h"
#include "engine/ui/text_measure.h"

namespace engine {
namespace {

// Turns a string and a rectangle into placed lines. LayOutText decodes the text, and Wrap breaks
// it at the wanted size; with best fit on, Fits judges that result and smaller sizes are wrapped
// again until the largest fitting one is found. Only then are surplus lines cut, the block placed
// vertically and each line horizontally, since all of these depend on the final size. Widths come
// from AdvanceAt throughout, so breaking, cutting and aligning agree.
constexpr char32_t kEllipsis = U'\u2026';
// Without it, rounding could wrap or cut a text that fills its rectangle exactly.
constexpr float kSlack = 0.01f;  // rounding room when comparing widths and heights

float AdvanceAt(char32_t ch, float size) {
    return TextMeasure::Advance(ch) * size;
}

float WidthOf(const std::u32string& chars, float size) {
    std::size_t end = chars.size();
    while (end > 0 && chars[end - 1] == U' ')
        --end;  // trailing blanks take no room at a line's end
    float width = 0;
    for (std::size_t i = 0; i < end; ++i)
        width += AdvanceAt(chars[i], size);
    return width;
}

struct Wrapped {
    std::vector<std::u32string> lines;
    bool brokeAWord = false;
};

// Adds one character at a time and, on overflow, moves the unfinished word down. With glyphs 1
// unit wide and max_width 5, "ab cdef" overflows at "e": "ab" stays, "cd" starts the next line
// with width 2, and "ef" follows it. There is at least one line, even for empty input, and a
// max_width of 0 or less breaks at line feeds only.
Wrapped Wrap(const std::u32string& chars, float size, float max_width) {
    Wrapped out;
    out.lines.emplace_back();
    float width = 0;
    std::size_t last_space = std::u32string::npos;
    auto new_line = [&] {
        out.lines.emplace_back();
        width = 0;
        last_space = std::u32string::npos;
    };
    for (char32_t ch : chars) {
        if (ch == U'\n') {
            new_line();
            continue;
        }
        const float advance = AdvanceAt(ch, size);
        // Repeats because a word moved down may still be too wide with ch added; it then has no
        // blank to break at and is split. An empty line ends the loop, so a glyph wider than the
        // rectangle still gets a line of its own.
        while (max_width > 0 && width + advance > max_width + kSlack && !out.lines.back().empty()) {
            if (ch == U' ')
                break;  // a blank at the edge ends the line below, taking no room
            std::u32string& line = out.lines.back();
            if (last_space != std::u32string::npos) {
                // The word after the last blank goes to a new line; the blank is dropped.
                std::u32string rest = line.substr(last_space + 1);
                line.resize(last_space);
                new_line();
                out.lines.back() = std::move(rest);
                width = WidthOf(out.lines.back(), size);
            } else {
                out.brokeAWord = true;
                new_line();
            }
        }
        if (ch == U' ' && max_width > 0 && width + advance > max_width + kSlack) {
            new_line();
            continue;
        }
        if (ch == U' ')
            last_space = out.lines.back().size();
        out.lines.back().push_back(ch);
        width += advance;
    }
    return out;
}

bool Fits(const Wrapped& wrapped, float size, const ScreenRect& rect) {
    // A split word counts as not fitting, so best fit goes on shrinking until words stay whole,
    // even where the height would do.
    if (wrapped.brokeAWord && rect.width > 0)
        return false;
    const float height =
        static_cast<float>(wrapped.lines.size()) * TextMeasure::kLineHeightPerFontSize * size;
    return rect.height <= 0 || height <= rect.height + kSlack;
}

bool IsLeft(TextAnchor a) {
    return a == TextAnchor::UpperLeft || a == TextAnchor::MiddleLeft || a == TextAnchor::LowerLeft;
}
bool IsRight(TextAnchor a) {
    return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight ||
           a == TextAnchor::LowerRight;
}
bool IsUpper(TextAnchor a) {
    return a == TextAnchor::UpperLeft || a == TextAnchor::UpperCenter ||
           a == TextAnchor::UpperRight;
}
bool IsLower(TextAnchor a) {
    return a == TextAnchor::LowerLeft || a == TextAnchor::LowerCenter ||
           a == TextAnchor::LowerRight;
}

}  // namespace

TextStyle StyleOf(const Text& text) {
    // Filled by position: the order must follow the fields of TextStyle.
    return {text.fontSize, text.alignment, text.richText, text.bestFit, text.minFontSize};
}

TextLayout LayOutText(const Text& text, const ScreenRect& rect) {
    return LayOutText(text.GetText(), StyleOf(text), rect);
}

TextLayout LayOutText(std::string_view text, const TextStyle& style, const ScreenRect& rect) {
    TextLayout layout;
    std::u32string chars = DecodeUtf8(style.richText ? StripRichText(text) : std::string(text));
    // Counted after tags are stripped and UTF-8 is decoded, so the limit is on code points laid
    // out, not on bytes.
    if (chars.size() > TextLayout::kMaxCodePoints) {
        chars.resize(TextLayout::kMaxCodePoints);
        layout.clipped = true;
    }
    // The negated comparison also catches a NaN size. The result then has no lines and a fontSize
    // of 0.
    if (!(style.fontSize > 0) || !std::isfinite(style.fontSize) || chars.empty())
        return layout;

    float size = style.fontSize;
    Wrapped wrapped = Wrap(chars, size, rect.width);
    if (style.bestFit && !Fits(wrapped, size, rect)) {
        // The largest whole size from the minimum up that fits; the minimum when none does.
        const float smallest = std::clamp(style.minFontSize, 1.0f, size);
        // Once the minimum fits, low is a size that fits, best is its wrapping, and high is a size
        // that does not. From 10 to 14, with 13 the largest that fits, the search tries 12, then
        // 13, and stops.
        float low = smallest, high = size;
        Wrapped best = Wrap(chars, low, rect.width);
        if (Fits(best, low, rect)) {
            while (high - low > 0.5f) {
                const float middle = std::floor((low + high) / 2);
                // Between 13 and 14 the middle rounds down to 13 again; without this the loop
                // would never end.
                if (middle <= low)
                    break;
                Wrapped tried = Wrap(chars, middle, rect.width);
                if (Fits(tried, middle, rect)) {
                    low = middle;
                    best = std::move(tried);
                } else {
                    high = middle;
                }
            }
        }
        size = low;
        wrapped = std::move(best);
        layout.shrunk = true;
    }
    layout.fontSize = size;
    layout.lineHeight = TextMeasure::kLineHeightPerFontSize * size;
    layout.brokeAWord = wrapped.brokeAWord;

    // Lines past the rectangle's height are cut off; the last one shown ends in an ellipsis.
    std::size_t shown = wrapped.lines.size();
    if (rect.height > 0) {
        // A height of 50 with lines of 20 has room for 2. At least one line is kept, even in a
        // rectangle lower than a line.
        const auto room =
            static_cast<std::size_t>(std::floor((rect.height + kSlack) / layout.lineHeight));
        shown = std::min(shown, std::max<std::size_t>(1, room));
    }
    if (shown < wrapped.lines.size()) {
        layout.clipped = true;
        wrapped.lines.resize(shown);
        std::u32string& last = wrapped.lines.back();
        // Without a width to keep to, the line may grow by 1 unit at most, so the ellipsis takes
        // the place of the last characters.
        const float room = rect.width > 0 ? rect.width : WidthOf(last, size) + 1;
        const float ellipsis = AdvanceAt(kEllipsis, size);
        while (!last.empty() && WidthOf(last, size) + ellipsis > room + kSlack)
            last.pop_back();
        // WidthOf passes over trailing blanks, but before an ellipsis they would count and leave a
        // gap.
        while (!last.empty() && last.back() == U' ')
            last.pop_back();
        last.push_back(kEllipsis);
    }

    const float block = static_cast<float>(wrapped.lines.size()) * layout.lineHeight;
    // A block taller than the rectangle is centred whatever its alignment, so it sticks out
    // equally above and below. For y = 10, height 40 and a block of 20, top is 50 for upper, 30
    // for lower and 40 for middle.
    const bool fits_height = rect.height <= 0 || block <= rect.height + kSlack;
    if (IsUpper(style.alignment) && fits_height)
        layout.top = rect.y + rect.height;
    else if (IsLower(style.alignment) && fits_height)
        layout.top = rect.y + block;
    else
        layout.top = rect.y + rect.height / 2 + block / 2;

    float min_x = 0, max_x = 0;
    bool any = false;
    for (std::u32string& chars_of_line : wrapped.lines) {
        TextLine line;
        line.width = WidthOf(chars_of_line, size);
        if (rect.width > 0 && line.width > rect.width + kSlack)
            layout.clipped = true;  // one glyph wider than the rectangle
        // In a rectangle of width 0, rect.x acts as an anchor: the line starts, ends or is centred
        // there.
        if (IsLeft(style.alignment))
            line.x = rect.x;
        else if (IsRight(style.alignment))
            line.x = rect.x + rect.width - line.width;
        else
            line.x = rect.x + (rect.width - line.width) / 2;
        // Blank lines have no width and must not pull the box sideways, though they still count in
        // its height.
        if (line.width > 0) {
            min_x = any ? std::min(min_x, line.x) : line.x;
            max_x = any ? std::max(max_x, line.x + line.width) : line.x + line.width;
            any = true;
        }
        line.chars = std::move(chars_of_line);
        layout.lines.push_back(std::move(line));
    }
    if (any)
        layout.ink = {min_x, layout.top - block, max_x - min_x, block};
    return layout;
}

}  // namespace engine
