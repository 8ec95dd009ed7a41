// Step 9 of the load: the scene's uploaded video files, one local copy per file name under
// "SavedVideos", verified against the server's checksums on later visits; their local paths go
// to AssetLoadData::DownloadedVideoClipPaths. Files are kept as received, never decoded here.
#pragma once

#include <memory>
#include <string>

#include "src/scene_loading/media_loading_process.h"

namespace orvana {

class UploadedVideoLoadingProcess : public MediaLoadingProcess {
public:
    static const MediaKindTexts kTexts;

    explicit UploadedVideoLoadingProcess(std::shared_ptr<AssetLoadData> data);

    engine::Task Execute() override;

private:
    bool Use(const MediaItem& item, const std::string& path, std::string* reason) override;
};

}  // namespace orvana
