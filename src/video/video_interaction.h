// Flat video: the interaction that plays its "Youtube Video" child's player (a video link or an
// uploaded file), and the registry on the scene object "Video Facade" that the quiz switches.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/scene_runtime/state_collaborators.h"
#include "src/video/video.h"

namespace orvana {

class VideoFacade;

class VideoInteraction : public InteractionObject, public PlayableInteraction {
public:
    static constexpr std::string_view kPlayerObjectName = "Youtube Video";
    static constexpr std::string_view kAudioIndicatorName = "Audio Indicator";

    bool IsBranded = false;
    bool useLocalVideo = false;
    // Development setting: activation plays the test address instead.
    bool isTestMode = false;
    std::string testUrl;

    void SetUrlAndVideo(std::string address, Video* player);
    void SetUrlAndVideoLocal(std::string path, Video* player);
    void SetVideoTitle(std::string title);

    const std::string& Url() const { return url_; }
    bool IsLocal() const { return useLocalVideo; }
    const std::string& VideoTitle() const { return video_title_; }
    Video* VideoPlayer() const { return video_.Get(); }
    // Milliseconds watched over all plays.
    double GetSeenDuration() const { return stopwatch_ ? stopwatch_->ElapsedMilliseconds() : 0; }

    void OnGazed(Player* gazedBy) override;
    void StopInteraction() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::string url_;
    std::string video_title_;
    engine::Handle<Video> video_;
    engine::Handle<VideoFacade> facade_;
    engine::Handle<engine::GameObject> audio_indicator_;
    std::unique_ptr<engine::Stopwatch> stopwatch_;
    WatchedTimeListeners listeners_;
};

class VideoFacade : public engine::Component, public IFlatVideoGroup {
public:
    static constexpr std::string_view kObjectName = "Video Facade";

    engine::Event<> OnOfflineMode;
    engine::Event<> OnVideoEmpty;

    void RegisterVideo(Video* player) { videos_.emplace_back(player); }
    // Called once every interaction is placed: each video records its root's scale.
    void Initialize();
    bool IsInitialized() const { return initialized_; }
    const std::vector<engine::Handle<Video>>& Videos() const { return videos_; }

    void StopAllVideos() override;
    void DeactivateInteraction() override;
    void ActivateInteraction() override;
    void OfflineMode() { OnOfflineMode.Invoke(); }
    void VideoEmpty() { OnVideoEmpty.Invoke(); }

private:
    std::vector<engine::Handle<Video>> videos_;
    bool initialized_ = false;
};

}  // namespace orvana
