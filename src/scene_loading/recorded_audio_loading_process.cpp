// The recorded audio step: each narration fetched or verified and decoded into a clip named after
// its file.
#include "src/scene_loading/recorded_audio_loading_process.h"

#include <utility>

#include "engine/audio/mp3_decoder.h"
#include "engine/storage/file_io.h"

namespace orvana {

// Execute turns the scene's recording names into media items and hands them to the base class's
// LoadEach. Install and Use share installed_: Install leaves a freshly decoded clip there, and Use
// takes it, or decodes the file itself when none is waiting. Clips that load are appended to the
// shared load data.
const MediaKindTexts RecordedAudioLoadingProcess::kTexts{
    .kind = "audio",
    .folder = "SavedAudios",
    .verifyingText = "Verifying Audio Cache",
    .offlineText = "Load Audio : ",
    .errorCategory = "Recorded Audio Error",
    .checksumErrorCategory = "Recorded Audio error",
    .fileNotExistName = "File Not Exist : ",
    .downloadErrorLog = "Download Recorded Audio Error : ",
    .maxBytes = std::size_t(64) << 20,
};

RecordedAudioLoadingProcess::RecordedAudioLoadingProcess(std::shared_ptr<AssetLoadData> data, bool,
                                                         std::string_view)
    : MediaLoadingProcess(std::move(data), kTexts) {}

engine::Task RecordedAudioLoadingProcess::Execute() {
    if (!data_->LoadedSceneInfo)
        co_return;
    std::vector<MediaItem> items;
    for (const auto& entry : data_->LoadedSceneInfo->assets.recordedAudios)
        items.push_back(ItemFor(entry.audioIDName));
    co_await LoadEach(std::move(items));
}

std::shared_ptr<engine::AudioClip> RecordedAudioLoadingProcess::LoadAudioClip(
    const std::string& savePath, const std::string& fileName, std::string* error) {
    // The read gets the limit from kTexts, 64 << 20 = 67,108,864 bytes; a failed read gives null
    // and fills error only when the caller passed one.
    std::optional<std::string> bytes = engine::ReadWholeFile(savePath, kTexts.maxBytes);
    if (!bytes) {
        if (error)
            *error = "Cannot read " + savePath;
        return nullptr;
    }
    return engine::Mp3Decoder::Decode(*bytes, fileName, error);
}

bool RecordedAudioLoadingProcess::Use(const MediaItem& item, const std::string& path,
                                      std::string* reason) {
    // Moving the clip out empties installed_, so one item's clip cannot be taken for the next
    // item's.
    std::shared_ptr<engine::AudioClip> clip = std::move(installed_);
    installed_.reset();
    if (!clip)
        clip = LoadAudioClip(path, item.fileName, reason);
    if (!clip)
        return false;
    // A failed item returns before this and appends nothing, so positions here need not match
    // those in recordedAudios.
    data_->DownloadedRecordedClips.push_back(std::move(clip));
    return true;
}

std::string RecordedAudioLoadingProcess::Install(const MediaItem& item,
                                                 const std::filesystem::path& staged,
                                                 std::string* error) {
    // Decoding the staged file comes first: on failure the empty path is returned before the base
    // Install runs.
    std::shared_ptr<engine::AudioClip> clip = LoadAudioClip(staged, item.fileName, error);
    if (!clip)
        return {};
    std::string path = MediaLoadingProcess::Install(item, staged, error);
    // The clip is kept only when the base Install returned a path; otherwise it is dropped here.
    if (!path.empty())
        installed_ = std::move(clip);
    return path;
}

}  // namespace orvana
