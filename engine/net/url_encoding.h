// Percent-encoding of the parts of an address that come from data (scene names, author ids,
// file names, query values), so that a name can never change which resource is addressed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Encodes one path segment: RFC 3986 unreserved characters stay, every other byte becomes %XX
// ("/" included, space as %20). A segment of dots only ("." or "..") is encoded whole so that
// it cannot climb out of its folder.
std::string PercentEncodePathSegment(std::string_view segment);

// Encodes a query value: unreserved characters stay, every other byte becomes %XX (space as %20,
// "&", "=", "+" and "#" encoded).
std::string PercentEncodeQueryValue(std::string_view value);

// Decodes a query value ("+" as a space, %XX as its byte); none when an escape is cut short or
// not hexadecimal.
std::optional<std::string> PercentDecodeQueryValue(std::string_view value);

// The text with the user information of every address in it ("user:secret" in
// "https://user:secret@host/") replaced by `replacement`, so that addresses can be shown and
// logged without the password they carry.
std::string RedactUserInfo(std::string_view text, std::string_view replacement);

}  // namespace engine
