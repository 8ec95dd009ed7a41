// The uploaded video step: each video file fetched or verified and its local path kept for
// placement.
#include "src/scene_loading/uploaded_video_loading_process.h"

#include <utility>

namespace orvana {

// The size limit is widened to size_t before the shift, because 16 << 30 is 2^34 bytes (16 GiB),
// beyond a 32-bit int.
const MediaKindTexts UploadedVideoLoadingProcess::kTexts{
    .kind = "video",
    .folder = "SavedVideos",
    .verifyingText = "Verifying Video Cache",
    .offlineText = "Load Video : ",
    .errorCategory = "Uploaded Video Loading Error",
    .checksumErrorCategory = "Uploaded Video error",
    .fileNotExistName = "File not exist : ",
    .downloadErrorLog = "Download Uploaded Video Error : ",
    // Streamed to disk, so only the disk bounds a video; this refuses absurd replies.
    .maxBytes = std::size_t(16) << 30,
    .announceEachRedownload = false,
};

UploadedVideoLoadingProcess::UploadedVideoLoadingProcess(std::shared_ptr<AssetLoadData> data)
    : MediaLoadingProcess(std::move(data), kTexts) {}

engine::Task UploadedVideoLoadingProcess::Execute() {
    if (!data_->LoadedSceneInfo)
        co_return;
    std::vector<MediaItem> items;
    for (const auto& entry : data_->LoadedSceneInfo->assets.uploadedVideos)
        items.push_back(ItemFor(entry.videoIDName));
    co_await LoadEach(std::move(items));
}

bool UploadedVideoLoadingProcess::Use(const MediaItem&, const std::string& path, std::string*) {
    // Append order matters: the first path containing an interaction's id is the one chosen.
    data_->DownloadedVideoClipPaths.push_back(path);
    return true;
}

}  // namespace orvana
