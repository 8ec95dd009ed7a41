// The state that the steps of one scene load share: the parsed scene, the progress display, the
// objects the steps fill and what the media steps have brought onto the device.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/scene_loading/scene_model.h"
#include "src/widgets/radial_progress_bar.h"

namespace engine {
struct AudioClip;  // decoded audio; defined in engine/audio/audio_clip.h
struct Texture;    // decoded pictures; defined in engine/render/texture.h
}  // namespace engine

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

// The context every step of the chain takes, one per load driver: the driver fills in its
// references when it wakes and the parsed scene once the document is read.
struct AssetLoadData {
    std::optional<SceneModel> LoadedSceneInfo;      // the parsed document, read once
    engine::Handle<RadialProgressBar> ProgressBar;  // null on a screen without one
    // The driver, on which steps start their inner tasks and find the world.
    engine::Handle<engine::Component> Executor;
    engine::Handle<engine::GameObject> ObjectContainer;       // parent of placed 3D objects
    engine::Handle<engine::GameObject> InteractionContainer;  // registry and vertex counter
    std::vector<std::shared_ptr<engine::AudioClip>> DownloadedRecordedClips;
    std::map<int, std::vector<CustomImageData>> DownloadedImagePaths;  // by interaction id
    std::vector<std::string> DownloadedVideoClipPaths;                 // local file paths
    // Pictures the image step decoded to accept their downloads, by local path: a gallery's
    // set-up takes its own from here instead of decoding the files again.
    std::map<std::string, std::shared_ptr<const engine::Texture>> DecodedPictures;

    // What interaction placement hands each interaction, matched by the decimal id in the file
    // name: an information popup's recording (the last match in download order wins; null when
    // none), a video interaction's file (the first match; empty when none), a gallery's pictures
    // (empty when none).
    std::shared_ptr<engine::AudioClip> RecordedClipFor(int popupId) const;
    std::string VideoClipPathFor(int interactionId) const;
    const std::vector<CustomImageData>& ImagesFor(int interactionId) const;
};

}  // namespace orvana
