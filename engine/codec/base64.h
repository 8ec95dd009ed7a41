// Base64 in the two alphabets of RFC 4648: the standard one (checksums) and the URL-safe one
// (web tokens, PKCE verifiers). One implementation for the viewer and the back end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The standard alphabet ("+", "/") with "=" padding.
std::string Base64Encode(std::string_view bytes);
// The URL-safe alphabet ("-", "_") without padding, as in JSON Web Tokens.
std::string Base64UrlEncode(std::string_view bytes);
// Decodes either alphabet, with or without padding; none for a character outside both
// alphabets, padding that is not at the end or does not complete the last group, or a text
// cut one character into a group.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace engine
