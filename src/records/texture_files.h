// Pictures on disk: downloaded bytes saved as they are, textures saved as PNG, and files read
// back as textures. Paths are built by the callers from safe name components.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui.h"

namespace orvana {

class OrvanaHelper {
public:
    // Writes the bytes to path, creating its directory; false (with a log line) on failure.
    static bool SaveTextureToDisk(std::string_view rawBytes, const std::string& path);
    // Encodes the texture as PNG and writes it likewise.
    static bool SaveTextureToDiskPNG(const engine::Texture& texture, const std::string& path);
    // The image (PNG or JPEG) decoded from the file; null when the file does not exist or
    // cannot be decoded (the latter with a log line).
    static std::shared_ptr<engine::Texture> LoadTextureFromDisk(const std::string& path);
    // Several files read and decoded side by side on a few threads; each picture (null when it
    // cannot be read) is handed to `take` on the calling thread in the paths' order, with the log
    // lines LoadTextureFromDisk writes. The files and pictures being read, decoded or waiting
    // for `take` hold no more memory together than the largest file and picture alone.
    static void LoadTexturesFromDisk(
        const std::vector<std::string>& paths,
        const std::function<void(std::size_t, std::shared_ptr<engine::Texture>)>& take);
};

}  // namespace orvana
