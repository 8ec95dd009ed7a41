// 360-degree video: the interaction that will switch the scene into its 360 video state, and
// its scene-wide registry. Playback comes with the video work.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/scene_instance.h"

namespace orvana {

class Video360Interaction : public InteractionObject {
public:
    bool IsBranded = false;

    void SetUrl(std::string address) {
        url_ = std::move(address);
        is_local_ = false;
    }
    void SetUrlLocal(std::string path) {
        url_ = std::move(path);
        is_local_ = true;
    }
    void SetVideoTitle(std::string title) { video_title_ = std::move(title); }

    const std::string& Url() const { return url_; }
    bool IsLocal() const { return is_local_; }
    const std::string& VideoTitle() const { return video_title_; }

    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

private:
    std::string url_;
    std::string video_title_;
    bool is_local_ = false;
};

class Video360Facade : public SceneInstance<Video360Facade> {
public:
    void RegisterVideo(Video360Interaction* video) { videos_.emplace_back(video); }
    const std::vector<engine::Handle<Video360Interaction>>& Videos() const { return videos_; }

private:
    std::vector<engine::Handle<Video360Interaction>> videos_;
};

}  // namespace orvana
