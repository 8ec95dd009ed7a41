#include "engine/net/url_encoding.h"

#include <algorithm>

namespace engine {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void AppendEscaped(std::string& out, unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

}  // namespace

std::string PercentEncodeQueryValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            AppendEscaped(out, c);
        }
    }
    return out;
}

std::string PercentEncodePathSegment(std::string_view segment) {
    if (!segment.empty() && segment.find_first_not_of('.') == std::string_view::npos) {
        std::string out;
        for (std::size_t i = 0; i < segment.size(); ++i)
            AppendEscaped(out, '.');
        return out;
    }
    return PercentEncodeQueryValue(segment);
}

std::string RedactUserInfo(std::string_view text, std::string_view replacement) {
    // The authority ends where the path, query or fragment begins, or where the text around
    // the address goes on (blanks, quotes, brackets).
    constexpr std::string_view kAuthorityEnd = "/?#\\ \t\r\n\"'<>()[]{}";
    std::string out;
    std::size_t copied = 0;
    for (std::size_t scheme = text.find("://"); scheme != std::string_view::npos;
         scheme = text.find("://", scheme + 3)) {
        const std::size_t begin = scheme + 3;
        const std::size_t end = std::min(text.find_first_of(kAuthorityEnd, begin), text.size());
        const std::size_t at = text.substr(begin, end - begin).rfind('@');
        if (at == std::string_view::npos || at == 0)
            continue;
        out.append(text.substr(copied, begin - copied)).append(replacement);
        copied = begin + at;
    }
    out.append(text.substr(copied));
    return out;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> PercentDecodeQueryValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            out += ' ';
        } else if (value[i] == '%') {
            if (i + 2 >= value.size())
                return std::nullopt;
            const int hi = HexValue(value[i + 1]), lo = HexValue(value[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace engine
