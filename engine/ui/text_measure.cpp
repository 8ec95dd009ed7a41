// UTF-8 continuation bytes add no width, so each code point counts once; rich-text tags are
// skipped only when the text is rich.
#include "engine/ui/text_measure.h"

#include <algorithm>

namespace engine {

float TextMeasure::Width(std::string_view text, float font_size, bool rich_text) {
    float widest = 0;
    float line = 0;
    bool in_tag = false;
    for (unsigned char c : text) {
        if (rich_text && c == '<')
            in_tag = true;
        if (in_tag) {
            if (c == '>')
                in_tag = false;
            continue;
        }
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        if ((c & 0xC0) == 0x80)
            continue;  // UTF-8 continuation byte: same code point
        line += kAdvancePerFontSize * font_size;
    }
    return std::max(widest, line);
}

float TextMeasure::Height(std::string_view text, float font_size) {
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return static_cast<float>(lines) * kLineHeightPerFontSize * font_size;
}

}  // namespace engine
