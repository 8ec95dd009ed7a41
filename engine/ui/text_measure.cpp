// The advance lookup (code points missing from the table are a full em in CJK, Hangul and the
// full-width forms, about an "n" elsewhere), and the rich-text stripping that the line layout
// (text_layout.h) uses too.
#include "engine/ui/text_measure.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace engine {
namespace {

struct FontAdvance {
    std::uint32_t code_point;
    std::uint16_t advance;  // 1/2048 of the font size
};

constexpr FontAdvance kFontAdvances[] = {
#include "engine/codec/utf8.h"
#include "engine/ui/font_advances.inc"
};

}  // namespace

float TextMeasure::Advance(char32_t code_point) {
    const auto* end = std::end(kFontAdvances);
    const auto* found =
        std::lower_bound(std::begin(kFontAdvances), end, code_point,
                         [](const FontAdvance& a, char32_t c) { return a.code_point < c; });
    if (found != end && found->code_point == code_point)
        return found->advance / 2048.0f;
    if (code_point < 0x20)
        return 0;
    // CJK, Hangul and the full-width forms are a full em wide; other scripts about an "n".
    const bool wide = (code_point >= 0x1100 && code_point <= 0x115F) ||
                      (code_point >= 0x2E80 && code_point <= 0xA4CF) ||
                      (code_point >= 0xAC00 && code_point <= 0xD7A3) ||
                      (code_point >= 0xF900 && code_point <= 0xFAFF) ||
                      (code_point >= 0xFF00 && code_point <= 0xFF60);
    return wide ? 1.0f : 0.64f;
}

float TextMeasure::Width(std::string_view text, float font_size, bool rich_text) {
    const std::u32string chars = DecodeUtf8(rich_text ? StripRichText(text) : std::string(text));
    float widest = 0;
    float line = 0;
    for (char32_t c : chars) {
        if (c == U'\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += Advance(c) * font_size;
    }
    return std::max(widest, line);
}

float TextMeasure::Height(std::string_view text, float font_size) {
    // Empty text still counts as one line, and a trailing newline adds one.
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return static_cast<float>(lines) * kLineHeightPerFontSize * font_size;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '<' ? text.find('>', i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            std::string_view name = text.substr(i + 1, close - i - 1);
            if (name.starts_with('/'))
                name.remove_prefix(1);
            bool known_tag = false;
            for (std::string_view known : {"b", "i", "color", "size", "u", "s", "sup", "sub"}) {
                known_tag = known_tag || (name.starts_with(known) && (name.size() == known.size() ||
                                                                      name[known.size()] == '='));
            }
            if (known_tag) {
                i = close;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace engine
