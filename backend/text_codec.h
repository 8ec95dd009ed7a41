// Splitting and trimming of the texts that arrive in addresses, form bodies and tokens (their
// percent-coding is engine/codec/percent_encoding.h).
#pragma once

#include <string_view>
#include <vector>

namespace orvana::backend {

// The pieces between separators; "a..b" split at '.' gives "a", "", "b".
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// Without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace orvana::backend
