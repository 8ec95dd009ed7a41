// What the flat and the 360 video player share: the engine players and the controls they drive,
// the four playback events, and the playback steps that differ only in which interaction a
// report names. `Video` and `Video360` add their own screen and their own start and stop.
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"

namespace orvana {

class AudioPlayerController;
class PlayPauseSprite;
class YoutubePlayer;

class VideoPlayerBase : public engine::Component {
public:
    engine::Handle<engine::VideoPlayer> videoPlayer;
    engine::Handle<engine::VideoPlayer> audioTrackPlayer;
    engine::Handle<engine::Canvas> controlCanvas;
    engine::Handle<PlayPauseSprite> playPauseSprite;
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<engine::Text> currentTimeText;
    engine::Handle<engine::Text> totalTimeText;
    engine::Handle<YoutubePlayer> youtubePlayer;
    engine::Handle<AudioPlayerController> audioPlayerController;
    engine::Handle<engine::Button> pauseButton;

    engine::Event<> OnVideoStarted;
    engine::Event<> OnVideoStopped;
    engine::Event<> OnVideoPaused;
    engine::Event<> OnVideoResumed;

    virtual void Stop() = 0;
    void Pause();
    void Resume();
    // Skips both players; a playing video reports the seek.
    void SkipToPercent(double fraction);
    void SetPlaybackSpeed(const engine::Slider& slider);
    void SetVolume(const engine::Slider& slider);

    bool IsInVideo() const { return isInVideo; }
    // Whole seconds, as of the last update.
    std::int64_t CurrentTime() const { return current_time_; }
    std::int64_t TotalTime() const { return total_time_; }

    // A playback failure while in a video logs it and stops; the video's end is reported.
    void Start() override;
    void OnDestroy() override;

protected:
    // The interaction object the video reports name.
    virtual engine::GameObject* ReportedInteraction() = 0;

    // The play/pause button shows "playing", OnVideoStarted is raised and "play" reported.
    void AnnounceStart();
    // Stops both players; a video that was playing raises OnVideoStopped and reports "stop".
    void StopPlayers(bool wasPlaying);
    // Shows or hides the control canvas and the screen the video is drawn on.
    void ShowControls(engine::MeshRenderer* screen, bool shown);
    // Keeps the pause button disabled until the player plays (the 360 player from the end of
    // the frame on); a later start replaces the earlier wait.
    void DisableControlsUntilPlaying(bool waitEndOfFrame);
    void StopControlsTask();
    // Reads the player's frame and rate into the current and total time.
    void ReadTimes();

    bool isInVideo = false;
    std::int64_t current_time_ = 0;
    std::int64_t total_time_ = 0;

private:
    engine::TaskId controls_task_ = 0;
    engine::ListenerId failed_listener_ = 0;
    engine::ListenerId ended_listener_ = 0;
};

}  // namespace orvana
