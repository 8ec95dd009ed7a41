// How interaction placement finds the media the load brought for an interaction: by the decimal
// id in each file name.
#include "src/scene_loading/asset_load_data.h"

#include "engine/audio/audio_clip.h"

namespace orvana {

std::shared_ptr<engine::AudioClip> AssetLoadData::RecordedClipFor(int popupId) const {
    std::shared_ptr<engine::AudioClip> found;
    for (const auto& clip : DownloadedRecordedClips) {
        // The scan continues after a match so that a later clip replaces an earlier one.
        if (clip && FileNameContainsId(clip->name, popupId))
            found = clip;
    }
    return found;
}

std::string AssetLoadData::VideoClipPathFor(int interactionId) const {
    for (const std::string& path : DownloadedVideoClipPaths) {
        if (FileNameContainsId(path, interactionId))
            return path;
    }
    return {};
}

const std::vector<CustomImageData>& AssetLoadData::ImagesFor(int interactionId) const {
    // Being static, the empty list outlives the call, so the returned reference stays valid for an
    // unknown id.
    static const std::vector<CustomImageData> kNone;
    auto found = DownloadedImagePaths.find(interactionId);
    return found != DownloadedImagePaths.end() ? found->second : kNone;
}

}  // namespace orvana
