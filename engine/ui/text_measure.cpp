// The advance lookup (code points missing from the table are a full em in CJK, Hangul and the
// full-width forms, about an "n" elsewhere), and the UTF-8 decoding and rich-text stripping
// that the line layout (text_layout.h) uses too.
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
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return static_cast<float>(lines) * kLineHeightPerFontSize * font_size;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            out += static_cast<char>(0xE0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (ch >> 18));
            out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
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
