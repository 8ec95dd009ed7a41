// The screen's one 360 video player: a sphere around the student with its own controls. It
// starts from the 360 video state and ends that state when it stops.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"
#include "src/video/video.h"

namespace orvana {

class VideoFacade;
class VideoSpeedMonitor;

class Video360 : public SceneInstance<Video360>, public IVideo360Player {
public:
    engine::Handle<engine::Canvas> controlCanvas;
    engine::Handle<engine::MeshRenderer> sphereRenderer;
    engine::Handle<PlayPauseSprite> playPauseSprite;
    engine::Handle<engine::VideoPlayer> videoPlayer;
    engine::Handle<engine::VideoPlayer> audioTrackPlayer;
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<VideoSpeedMonitor> speedMonitor;
    engine::Handle<engine::Text> currentTimeText;
    engine::Handle<engine::Text> totalTimeText;
    engine::Handle<YoutubePlayer> youtubePlayer;
    engine::Handle<VideoFacade> videoFacade;
    engine::Handle<AudioPlayerController> audioPlayerController;
    engine::Handle<engine::Button> pauseButton;
    engine::Handle<engine::GameObject> worldMenu;

    engine::Event<> OnVideoStarted;
    engine::Event<> OnVideoStopped;
    engine::Event<> OnVideoPaused;
    engine::Event<> OnVideoResumed;

    void Play(const std::string& url) override;
    void PlayLocal(const std::string& path) override;
    void Stop();
    void Pause();
    void Resume();
    void SkipToPercent(double fraction);
    void SetPlaybackSpeed(const engine::Slider& slider);
    void SetVolume(const engine::Slider& slider);

    // The interaction object whose video plays next (for reports).
    void SetCurrentInteraction(engine::GameObject* interaction) {
        current_interaction_ = interaction;
    }
    bool IsInVideo() const { return in_video_; }
    // The address being played (the interaction whose video it is compares it with its own).
    const std::string& CurrentUrl() const { return current_url_; }
    std::int64_t CurrentTime() const { return current_time_; }
    std::int64_t TotalTime() const { return total_time_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BeginPlay();
    void EndPlay();

    bool in_video_ = false;
    std::string current_url_;
    std::int64_t current_time_ = 0;
    std::int64_t total_time_ = 0;
    engine::TaskId controls_task_ = 0;
    engine::ListenerId failed_listener_ = 0;
    engine::ListenerId ended_listener_ = 0;
    engine::Handle<engine::GameObject> current_interaction_;
};

// The 360 progress bar: a press (headset) or a tap under 120 ms (magic window) skips.
class Video360Bar : public engine::Component {
public:
    static constexpr double kTapMilliseconds = 120;

    engine::Handle<engine::Image> progressImage;
    engine::Handle<Video360> video;
    bool headsetMode = false;
    engine::Event<double> onVideoSkipped;

    void OnPointerDown(double fraction);
    void OnPointerUp(double fraction);
    void Awake() override;

private:
    void Skip(double fraction);
    BarPress press_{kTapMilliseconds};
};

}  // namespace orvana
