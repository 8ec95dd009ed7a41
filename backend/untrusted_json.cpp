// The depth check walks the text once, skipping string contents, before the real parser runs.
#include "backend/untrusted_json.h"

#include <nlohmann/json.hpp>

#include "engine/codec/json_text_positions.h"

namespace orvana::backend {
namespace {

// Counts open brackets without judging whether the text is valid JSON; mismatched pairs are left
// to the parser. "[[1],[2]]" peaks at depth 2, not 3.
bool DepthWithin(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // Covers the one character after a backslash, so an escaped quote does not end the
            // string.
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
            // Exactly max_depth levels pass; with a limit of 2, the third bracket of "[[[" stops
            // the walk.
            if (++depth > max_depth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The guard above keeps a stray closing bracket from wrapping the unsigned depth.
            --depth;
        }
    }
    return true;
}

}  // namespace

bool ParseUntrustedJson(std::string_view text, nlohmann::json& out, std::size_t max_depth) {
    if (!DepthWithin(text, max_depth))
        return false;
    // No callback and no exceptions: a failure comes back as a discarded value.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return false;
    out = std::move(parsed);
    return true;
}

bool ParseUntrustedJson(std::string_view text, nlohmann::json& out, JsonRefusal& refusal,
                        std::size_t max_depth) {
    if (!DepthWithin(text, max_depth)) {
        // A second scan, made just for refused texts, to find where the limit was passed. If it
        // ends otherwise, the offset keeps its earlier value.
        const auto scan = engine::ScanJsonValues(text, max_depth, {});
        if (scan.end == engine::JsonScanResult::End::TooDeep)
            refusal.offset = scan.offset;
        refusal.words = "nesting deeper than " + std::to_string(max_depth) + " levels";
        return false;
    }
    try {
        // A throwing parse never reaches the assignment, so out keeps its old value.
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& refused) {
        // The parser counts the bytes it has read, the offending one last.
        refusal.offset = refused.byte > 0 ? refused.byte - 1 : 0;
        refusal.words = engine::JsonParserWords(refused.what());
    } catch (const nlohmann::json::exception& refused) {
        // This exception carries no byte position. A number too large for a double, such as 1e999,
        // lands here and has to be searched for.
        refusal.offset = engine::FindOverflowingJsonNumber(text, max_depth);
        refusal.words = engine::JsonParserWords(refused.what());
    }
    return false;
}

std::string WriteJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WriteJson(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace orvana::backend
