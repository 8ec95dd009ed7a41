// Written out rather than taken from OpenSSL: its block coder knows neither the URL-safe
// alphabet nor unpadded text, and both programs need both.
#include "engine/codec/base64.h"

namespace engine {
namespace {

constexpr char kBase64Standard[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64UrlSafe[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string EncodeBase64With(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the casts, a byte above 0x7F could be sign-extended where char is signed and
        // overwrite the bits of its neighbours.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += {alphabet[v >> 18 & 63], alphabet[v >> 12 & 63], alphabet[v >> 6 & 63],
                alphabet[v & 63]};
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. The single byte "M" (0x4D) splits into 19 and 16,
        // giving "TQ", then "==" when padding.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {alphabet[v >> 18 & 63], alphabet[v >> 12 & 63]};
        if (rest == 2)
            out += alphabet[v >> 6 & 63];
        if (pad)
            out.append(rest == 1 ? "==" : "=");
    }
    return out;
}

// Takes both alphabets at once, so one text may even mix them; "=" gives -1 like other foreign
// characters.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-' || c == '+')
        return 62;
    if (c == '_' || c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    return EncodeBase64With(bytes, kBase64Standard, true);
}

std::string Base64UrlEncode(std::string_view bytes) {
    return EncodeBase64With(bytes, kBase64UrlSafe, false);
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::size_t padding = 0;
    while (padding < 2 && !text.empty() && text.back() == '=') {
        text.remove_suffix(1);
        ++padding;
    }
    // One character into a group carries no whole byte; padding must fill the last group.
    const std::size_t tail = text.size() % 4;
    // "TQ==" passes with 2 + 2 and "TQ" without padding, but "TQ=" fails with 2 + 1. Empty text
    // passes and decodes to an empty string.
    if (tail == 1 || (padding > 0 && tail + padding != 4))
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int sextet = SextetOf(c);
        if (sextet < 0)
            return std::nullopt;
        // At most 12 bits are waiting at a time, so keeping 24 loses nothing still needed.
        buffer = (buffer << 6 | static_cast<unsigned>(sextet)) & 0xFFFFFF;
        bits += 6;
        // Whole bytes leave from the top while the 0, 2 or 4 newest bits wait for the next
        // character; those left at the end of the text are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    return out;
}

}  // namespace engine
