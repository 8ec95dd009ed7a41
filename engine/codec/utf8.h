// UTF-8 to code points and back: the text layout measures code points, the JSON places decode
// \u escapes. Lenient on the way in, so that shown text never stops at a broken byte.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// UTF-8 to code points; a broken sequence gives U+FFFD and moves on by one byte.
std::u32string DecodeUtf8(std::string_view text);
// Code points back to UTF-8.
std::string EncodeUtf8(std::u32string_view text);
// One code point's UTF-8 bytes added to `out`.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace engine
