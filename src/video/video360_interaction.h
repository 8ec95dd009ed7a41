// 360-degree video: the interaction that switches the scene into its 360 video state and plays
// its video on the screen's one shared sphere player, and the registry of those interactions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"
#include "src/video/video.h"

namespace orvana {

// Declares the interaction that plays a 360 video on the shared player and the registry that shows
// or hides such interactions as a group. An interaction gets its address first, creates its
// stopwatch in Awake(), and hooks up to the player in Start(). From then on player events drive
// its watched time and video length, until OnDestroy() unhooks it.
class Video360Facade;
class Video360;

class Video360Interaction : public InteractionObject {
public:
    static constexpr std::string_view kMeshName = "YouTube 360 Mesh";

    bool IsBranded = false;
    bool useLocalVideo = false;
    bool isTestMode = false;
    std::string testUrl;
    // Holds the state for the current address; OnGazed() replaces it when the address to play
    // differs.
    std::shared_ptr<OrvanaVideo360State> Video360State;

    void SetUrl(std::string address);
    void SetUrlLocal(std::string path);
    void SetVideoTitle(std::string title) { video_title_ = std::move(title); }

    const std::string& Url() const { return url_; }
    bool IsLocal() const { return useLocalVideo; }
    const std::string& VideoTitle() const { return video_title_; }
    double GetSeenDuration() const { return stopwatch_ ? stopwatch_->ElapsedMilliseconds() : 0; }
    // Milliseconds; 0 until the shared player first prepared this interaction's video.
    double GetVideoLength() const { return video_length_ * 1000.0; }

    void OnGazed(Player* gazedBy) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // True only while the shared player is in a video whose address equals this interaction's, or
    // testUrl in test mode.
    bool IsMine() const;

    std::string url_;
    std::string video_title_;
    // In seconds, as the engine player gives it; GetVideoLength() turns 90.5 into 90500.
    double video_length_ = 0;
    bool length_recorded_ = false;
    engine::Handle<Video360Facade> facade_;
    engine::Handle<engine::GameObject> mesh_;
    std::unique_ptr<engine::Stopwatch> stopwatch_;
    engine::Handle<Video360> player_;
    WatchedTimeListeners listeners_;
    // Needed by OnDestroy() to take the callback off the player again.
    engine::ListenerId prepared_listener_ = 0;
};

class Video360Facade : public SceneInstance<Video360Facade>, public IInteractionGroup {
public:
    engine::Event<> OnOfflineMode;
    engine::Event<> OnVideoEmpty;

    // Stores a handle and takes no ownership; Activate() and Deactivate() skip handles that no
    // longer resolve.
    void RegisterVideo(Video360Interaction* video) { videos_.emplace_back(video); }
    const std::vector<engine::Handle<Video360Interaction>>& Videos() const { return videos_; }

    InteractionGroupKind GroupKind() const override { return InteractionGroupKind::Videos360; }
    void Activate() override;
    void Deactivate() override;
    void OfflineMode() { OnOfflineMode.Invoke(); }
    void VideoEmpty() { OnVideoEmpty.Invoke(); }

private:
    std::vector<engine::Handle<Video360Interaction>> videos_;
};

}  // namespace orvana
