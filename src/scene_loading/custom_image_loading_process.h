// Step 8 of the load: the pictures of the scene's image galleries, one local copy per file name
// under "SavedImages", verified against the server's checksums on later visits. The pictures of
// each gallery are handed to interaction placement in AssetLoadData::DownloadedImagePaths.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "src/scene_loading/media_loading_process.h"

namespace orvana {

class CustomImageLoadingProcess : public MediaLoadingProcess {
public:
    static const MediaKindTexts kTexts;
    // Decoded pictures handed on to placement, at most this many bytes in all; the others are
    // decoded again by their gallery.
    static constexpr std::size_t kHandedOnBytes = std::size_t(32) << 20;

    explicit CustomImageLoadingProcess(std::shared_ptr<AssetLoadData> data);

    engine::Task Execute() override;

private:
    // One gallery's pictures, one after another.
    engine::Task DownloadCustomImage(CustomImageModel model);

    // A name without extension is kept as name + ".png".
    std::string InstalledPath(const MediaItem& item) const override;
    bool Use(const MediaItem& item, const std::string& path, std::string* reason) override;
    // The picture must decode; a name without extension is stored as PNG under name + ".png".
    std::string Install(const MediaItem& item, const std::filesystem::path& staged,
                        std::string* error) override;

    std::shared_ptr<const engine::Texture> installed_;  // decoded while installing, used at once
    std::size_t handed_on_bytes_ = 0;
};

}  // namespace orvana
