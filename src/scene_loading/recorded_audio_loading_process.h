// Step 7 of the load: the narration recordings of the scene's information popups, one local copy
// per file name under "SavedAudios", verified against the server's checksums on later visits and
// decoded into clips named after their files (AssetLoadData::DownloadedRecordedClips).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "src/scene_loading/media_loading_process.h"

namespace orvana {

class RecordedAudioLoadingProcess : public MediaLoadingProcess {
public:
    static const MediaKindTexts kTexts;

    // The test flag and address are accepted and not kept.
    explicit RecordedAudioLoadingProcess(std::shared_ptr<AssetLoadData> data, bool isTest = false,
                                         std::string_view testUrl = {});

    engine::Task Execute() override;

    // The MP3 file decoded into a clip named `fileName`: the decoder's channels and rate, a
    // length per channel of the decoded float bytes / 4 / channels. Null, with `error`, when the
    // file cannot be read or decoded.
    static std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& savePath,
                                                            const std::string& fileName,
                                                            std::string* error = nullptr);

private:
    bool Use(const MediaItem& item, const std::string& path, std::string* reason) override;
    // A download replaces the local copy only when it decodes.
    std::string Install(const MediaItem& item, const std::filesystem::path& staged,
                        std::string* error) override;

    std::shared_ptr<engine::AudioClip> installed_;  // decoded while installing, used at once
};

}  // namespace orvana
