// Bytes as lower-case hexadecimal, two digits a byte: digests and random tokens in text form. One
// implementation for the viewer and the back end.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// "\x00\xff\x10" reads "00ff10".
std::string HexEncode(std::string_view bytes);

}  // namespace engine
