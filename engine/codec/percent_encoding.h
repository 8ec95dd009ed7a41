// Percent-encoding (RFC 3986) of the parts of an address that come from data (scene names,
// author ids, file names, query values), so that a name can never change which resource is
// addressed, and its decoding on the way in. One implementation for the viewer and the back end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Encodes a query value: unreserved characters (letters, digits, "-._~") stay, every other byte
// becomes %XX (space as %20; "&", "=", "+", "#" and "/" encoded).
std::string PercentEncodeQueryValue(std::string_view value);

// Encodes one path segment like a query value; a segment of dots only ("." or "..") is encoded
// whole so that it cannot climb out of its folder.
std::string PercentEncodePathSegment(std::string_view segment);

// Encodes a path whose "/" separators stay; every other byte as in a query value.
std::string PercentEncodePath(std::string_view path);

// Decodes %XX escapes ("+" stays "+", as in a path); none when an escape is cut short or not
// hexadecimal.
std::optional<std::string> PercentDecode(std::string_view text);

// Decodes a query value or form field: "+" as a space, %XX as its byte; none as above.
std::optional<std::string> PercentDecodeQueryValue(std::string_view value);

}  // namespace engine
