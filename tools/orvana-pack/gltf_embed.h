// A .gltf with its buffers and pictures in files beside it becomes one binary glTF (.glb) with
// everything embedded: the archive entry the viewer reads, the same a .glb source gives. The
// files a .gltf names are read only from inside its folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanapack {

// The most bytes one model may embed, and a data: URI may hold: an archive entry's limit.
inline constexpr std::size_t kMaxEmbeddedBytes = std::size_t(64) << 20;

struct EmbeddedGltf {
    std::string glb;                          // empty when `error` is set
    std::vector<std::filesystem::path> used;  // the files it read (canonical), also on error
    std::string error;
};

// Converts the .gltf `file` (its text in `text`). A buffer or image "uri" is read when it is a
// base64 data: URI, or a relative path of plain segments whose file lies inside the .gltf's
// folder (links followed); anything else is refused, naming the uri and why. The model embeds
// at most `max_bytes` (kMaxEmbeddedBytes but in tests of the cap).
EmbeddedGltf EmbedGltf(const std::filesystem::path& file, const std::string& text,
                       std::size_t max_bytes = kMaxEmbeddedBytes);

// A GLB from its JSON document and binary chunk (both padded to four bytes).
std::string PackGlb(const std::string& json, std::string bin);

}  // namespace orvanapack
