// Reading JSON that arrives from outside. Nesting depth is checked before parsing, so that
// neither the parser nor later recursive walks (writing, copying) can exhaust the stack.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace orvana::backend {

inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses text into out; false (out untouched) when it is not JSON or nests deeper than max_depth.
bool ParseUntrustedJson(std::string_view text, nlohmann::json& out,
                        std::size_t max_depth = kMaxJsonDepth);
// Why a text was refused and where: the offset of the byte at fault (none when unknown).
struct JsonRefusal {
    std::size_t offset = static_cast<std::size_t>(-1);
    std::string words;  // "syntax error while parsing object key - unexpected '}'; ..."
};
// The same, saying why.
bool ParseUntrustedJson(std::string_view text, nlohmann::json& out, JsonRefusal& refusal,
                        std::size_t max_depth = kMaxJsonDepth);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
std::string WriteJson(const nlohmann::json& value);
std::string WriteJson(const nlohmann::ordered_json& value);

}  // namespace orvana::backend
