// Separators, control bytes, leading dots and invalid UTF-8 become "_", and the result is cut to
// a whole character within the length limit.
#include "engine/codec/safe_path.h"

#include <algorithm>

namespace engine {
namespace {

// Length of the valid UTF-8 sequence starting at text[0], or 0 when it is not valid (overlong
// forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace

std::string SafePathComponent(std::string_view name) {
    std::string out;
    out.reserve(std::min(name.size(), kMaxSafePathComponentBytes));
    bool leading = true;
    while (!name.empty()) {
        std::size_t length = Utf8SequenceLength(name);
        std::string_view piece = name.substr(0, length ? length : 1);
        name.remove_prefix(piece.size());
        auto c = static_cast<unsigned char>(piece[0]);
        bool replace =
            length == 0 || c < 0x20 || c == 0x7F || c == '/' || c == '\\' || (leading && c == '.');
        if (c != '.')
            leading = false;
        std::string_view kept = replace ? std::string_view("_") : piece;
        if (out.size() + kept.size() > kMaxSafePathComponentBytes)
            break;
        out += kept;
    }
    return out.empty() ? "_" : out;
}

bool IsSafeRelativePath(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/')
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':')
            return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment == "." || segment == ".." || (segment.empty() && end != name.size()))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace engine
