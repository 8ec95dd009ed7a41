// Byte-wise and locale-free, so that the same bytes always give the same text.
#include "engine/codec/percent_encoding.h"

namespace engine {
namespace {

// Bytes of multi-byte UTF-8 characters lie above 0x7F, match none of the ranges and so are escaped
// one by one.
bool StaysUnescaped(unsigned char c, bool keepSlash) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || (keepSlash && c == '/');
}

// Needs the unsigned type: a negative char would index before the digit table. A "/" (0x2F)
// becomes "%2F".
void AppendEscaped(std::string& out, unsigned char c) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    out += {'%', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
}

std::string EncodePercent(std::string_view text, bool keepSlash) {
    std::string out;
    // Only a lower bound, as each escaped byte takes two characters more.
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (StaysUnescaped(c, keepSlash))
            out += ch;
        else
            AppendEscaped(out, c);
    }
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Makes a single pass and does not look at its own output again, so "%2541" becomes "%41" and not
// "A".
std::optional<std::string> DecodePercent(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+' && plusIsSpace) {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            // The second digit sits at i + 2 and must exist: "%4" is refused, while "%41" passes
            // and gives 4 * 16 + 1 = 65, "A".
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = HexDigitValue(text[i + 1]), low = HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step skips the "%".
            i += 2;
        }
    }
    return out;
}

}  // namespace

std::string PercentEncodeQueryValue(std::string_view value) {
    return EncodePercent(value, false);
}

std::string PercentEncodePathSegment(std::string_view segment) {
    // Dots are unreserved, so the ordinary encoder would leave ".." as it is; here it becomes
    // "%2E%2E". A name such as "..a" has another character and takes the ordinary way.
    if (!segment.empty() && segment.find_first_not_of('.') == std::string_view::npos) {
        std::string out;
        for (std::size_t i = 0; i < segment.size(); ++i)
            AppendEscaped(out, '.');
        return out;
    }
    return EncodePercent(segment, false);
}

std::string PercentEncodePath(std::string_view path) {
    return EncodePercent(path, true);
}

std::optional<std::string> PercentDecode(std::string_view text) {
    return DecodePercent(text, false);
}

std::optional<std::string> PercentDecodeQueryValue(std::string_view value) {
    return DecodePercent(value, true);
}

}  // namespace engine
