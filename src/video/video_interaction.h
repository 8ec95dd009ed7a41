// Flat video: the player component on a video interaction's "Youtube Video" child, the
// interaction that owns it, and the registry found on the scene object "Video Facade". Playback
// comes with the video work; here each holds its address, title and presentation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "src/scene_runtime/interaction_object.h"

namespace orvana {

// The video player of one interaction: a remote address or a local file.
class Video : public engine::Component {
public:
    std::string url;
    bool isLocal = false;
};

class VideoInteraction : public InteractionObject {
public:
    static constexpr std::string_view kPlayerObjectName = "Youtube Video";

    bool IsBranded = false;

    void SetUrlAndVideo(std::string address, Video* player);
    void SetUrlAndVideoLocal(std::string path, Video* player);
    void SetVideoTitle(std::string title) { video_title_ = std::move(title); }

    const std::string& Url() const { return url_; }
    bool IsLocal() const { return is_local_; }
    const std::string& VideoTitle() const { return video_title_; }
    Video* VideoPlayer() const { return player_.Get(); }

    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

private:
    std::string url_;
    std::string video_title_;
    bool is_local_ = false;
    engine::Handle<Video> player_;
};

class VideoFacade : public engine::Component {
public:
    static constexpr std::string_view kObjectName = "Video Facade";

    void RegisterVideo(Video* player) { videos_.emplace_back(player); }
    // Called once every interaction is placed.
    void Initialize() { initialized_ = true; }
    bool IsInitialized() const { return initialized_; }
    const std::vector<engine::Handle<Video>>& Videos() const { return videos_; }

private:
    std::vector<engine::Handle<Video>> videos_;
    bool initialized_ = false;
};

}  // namespace orvana
