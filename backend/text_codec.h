// Splitting and percent-coding of the texts that arrive in addresses, form bodies and tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvana::backend {

// The pieces between separators; "a..b" split at '.' gives "a", "", "b".
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// Decodes %XX escapes (and '+' as a space in form bodies); none when an escape is malformed.
std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space = false);

// Without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// Escapes every byte but letters, digits, "-_.~" and '/'.
std::string PercentEncode(std::string_view text);

}  // namespace orvana::backend
