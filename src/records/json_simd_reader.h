// The fast path of the JSON reader: simdjson's validating tokenizer builds the tree by the
// reader's own rules. It reads only what it reads exactly as the reference reader would; the
// rest (text that is not JSON, a broken limit, a number form it does not keep) is left to that
// reader, which decides and says why.
#pragma once

#include <cstddef>
#include <string_view>

#include "src/records/json_serializable.h"

namespace orvana::json_detail {

// The tree of `text` in `out` (true), or false with `out` untouched when the reference reader must
// read the text instead. Refuses, as that reader does, nesting deeper than kMaxJsonDepth and more
// than `max_values` values; repeated keys keep their first place and take the last value.
bool ReadTextWithSimdjson(std::string_view text, Json& out, std::size_t max_values);

}  // namespace orvana::json_detail
