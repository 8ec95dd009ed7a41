// The depth check walks the text once, skipping string contents, before the real parser runs.
#include "backend/untrusted_json.h"

#include <nlohmann/json.hpp>

namespace orvana::backend {
namespace {

// Guards the JSON parser with a cheap scan that counts open brackets, then parses without
// exceptions and hands over the result on success. The scan does not match bracket kinds or judge
// syntax; that is left to the parser, which runs after it. With a limit of 2, "[[1]]" passes and
// "[[[" stops at the third bracket.
bool DepthWithin(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

bool ParseUntrustedJson(std::string_view text, nlohmann::json& out, std::size_t max_depth) {
    if (!DepthWithin(text, max_depth))
        return false;
    // The arguments mean no callback and no exceptions; a syntax error comes back as a discarded
    // value.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return false;
    out = std::move(parsed);
    return true;
}

std::string WriteJson(const nlohmann::json& value) {
    // An indent of -1 puts everything on one line, and false leaves non-ASCII characters
    // unescaped.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WriteJson(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace orvana::backend
