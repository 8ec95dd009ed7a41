// Turns a name that came from a server or a document (scene name, media file name, archive
// path) into one harmless path component, so that no name can reach outside its folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kMaxSafePathComponentBytes = 200;

// Separators, NUL and other control characters become "_", as do leading dots (no ".", "..",
// or hidden files) and bytes that are not valid UTF-8; the result is cut to at most
// kMaxSafePathComponentBytes on a character boundary; an empty result is "_". Ordinary names,
// spaces included, are kept as they are.
std::string SafePathComponent(std::string_view name);

// True for a relative path of plain segments ("models/planets/earth", a zip entry name): no
// "." or ".." segment, no empty segment but a final one, no leading "/", no backslash, colon or
// control character, at most 255 bytes. Such a name stays inside the folder it is read under.
bool IsSafeRelativePath(std::string_view name);

}  // namespace engine
