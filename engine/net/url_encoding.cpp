// Finds every "scheme://" in a text and replaces the user info before "@" in its authority.
#include "engine/net/url_encoding.h"

#include <algorithm>

namespace engine {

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

}  // namespace engine
