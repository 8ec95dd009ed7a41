// The state that the steps of one scene load share: the document text, the parsed scene, the
// progress display and what the media steps have brought onto the device.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/net/http_request.h"
#include "src/scene_loading/scene_model.h"
#include "src/widgets/radial_progress_bar.h"

namespace engine {
class AudioClip;  // decoded audio; defined with the audio playback
}

namespace orvana {

// One picture of an image gallery interaction, once it is on the device.
class CustomImageData {
public:
    CustomImageData(int interactionId, int order, std::string fileName, std::string savePath)
        : interaction_id_(interactionId),
          order_(order),
          file_name_(std::move(fileName)),
          save_path_(std::move(savePath)) {}

    int InteractionId() const { return interaction_id_; }
    int Order() const { return order_; }  // the image's "imageOrder"
    const std::string& FileName() const { return file_name_; }
    const std::string& SavePath() const { return save_path_; }

private:
    int interaction_id_;
    int order_;
    std::string file_name_;
    std::string save_path_;
};

struct AssetLoadData {
    AssetLoadData(std::shared_ptr<engine::HttpRequest> currentRequest,
                  std::optional<SceneModel> loadedSceneInfo,
                  engine::Handle<RadialProgressBar> progressBar, std::string jsonString,
                  std::vector<std::shared_ptr<engine::AudioClip>> downloadedRecordedClips,
                  std::map<int, std::vector<CustomImageData>> downloadedImagePaths,
                  std::vector<std::string> downloadedVideoClipPaths)
        : CurrentRequest(std::move(currentRequest)),
          LoadedSceneInfo(std::move(loadedSceneInfo)),
          ProgressBar(std::move(progressBar)),
          JsonString(std::move(jsonString)),
          DownloadedRecordedClips(std::move(downloadedRecordedClips)),
          DownloadedImagePaths(std::move(downloadedImagePaths)),
          DownloadedVideoClipPaths(std::move(downloadedVideoClipPaths)) {}

    std::shared_ptr<engine::HttpRequest> CurrentRequest;  // unused by the steps
    std::optional<SceneModel> LoadedSceneInfo;            // set by the first step
    engine::Handle<RadialProgressBar> ProgressBar;        // null on a screen without one
    std::string JsonString;                               // the scene document's text
    std::vector<std::shared_ptr<engine::AudioClip>> DownloadedRecordedClips;
    std::map<int, std::vector<CustomImageData>> DownloadedImagePaths;  // by interaction id
    std::vector<std::string> DownloadedVideoClipPaths;                 // local file paths

    // What interaction placement hands each interaction, matched by the decimal id in the file
    // name: an information popup's recording (the last match in download order wins; null when
    // none), a video interaction's file (the first match; empty when none), a gallery's pictures
    // (empty when none).
    std::shared_ptr<engine::AudioClip> RecordedClipFor(int popupId) const;
    std::string VideoClipPathFor(int interactionId) const;
    const std::vector<CustomImageData>& ImagesFor(int interactionId) const;
};

}  // namespace orvana
