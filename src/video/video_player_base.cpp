// The shared listeners: the end of a video is reported, and a playback failure while a video
// plays is logged and stops it.
#include "src/video/video_player_base.h"

#include <string>

#include "src/logging/log_handler.h"
#include "src/video/video.h"
#include "src/video/youtube_player.h"

namespace orvana {

// Carries the playback steps common to both kinds of video player: it drives the engine players,
// raises the playback events and sends the matching reports. Start attaches the end and failure
// listeners and OnDestroy removes them by the ids kept in between. The derived class supplies Stop
// and the reported interaction, and it calls the protected steps from its own code.
void VideoPlayerBase::Start() {
    engine::Handle<VideoPlayerBase> self(this);
    if (auto* player = videoPlayer.Get()) {
        ended_listener_ = player->loopPointReached.AddListener([self] {
            if (auto* me = self.Get())
                ReportVideo(me->ReportedInteraction(), "end", me->videoPlayer.Get());
        });
    }
    if (auto* platform = youtubePlayer.Get()) {
        failed_listener_ = platform->OnPlaybackFailed.AddListener([self](const std::string& why) {
            // A failure that arrives while no video is running is ignored, so it is neither logged
            // nor answered with a stop.
            auto* me = self.Get();
            if (!me || !me->isInVideo)
                return;
            LogHandler::WriteToViewerLog("Video Playback Error : " + why);
            me->Stop();
        });
    }
}

void VideoPlayerBase::OnDestroy() {
    if (auto* player = videoPlayer.Get())
        player->loopPointReached.RemoveListener(ended_listener_);
    if (auto* platform = youtubePlayer.Get())
        platform->OnPlaybackFailed.RemoveListener(failed_listener_);
}

// The engine players are not touched here: the method only raises the event and reports, and
// Resume works the same way.
void VideoPlayerBase::Pause() {
    OnVideoPaused.Invoke();
    ReportVideo(ReportedInteraction(), "pause", videoPlayer.Get());
}

void VideoPlayerBase::Resume() {
    OnVideoResumed.Invoke();
    ReportVideo(ReportedInteraction(), "play", videoPlayer.Get());
}

void VideoPlayerBase::SkipToPercent(double fraction) {
    SkipBoth(videoPlayer.Get(), audioTrackPlayer.Get(), fraction);
    if (isInVideo)
        ReportVideo(ReportedInteraction(), "seek", videoPlayer.Get());
}

void VideoPlayerBase::SetPlaybackSpeed(const engine::Slider& slider) {
    SetSpeedOfBoth(videoPlayer.Get(), audioTrackPlayer.Get(), slider.Value());
}

void VideoPlayerBase::SetVolume(const engine::Slider& slider) {
    if (auto* source = audioSource.Get())
        source->volume = slider.Value();
}

void VideoPlayerBase::AnnounceStart() {
    if (auto* button = playPauseSprite.Get())
        button->OnStart();
    OnVideoStarted.Invoke();
    ReportVideo(ReportedInteraction(), "play", videoPlayer.Get());
}

// The caller says whether a video was playing, because this method neither reads nor changes
// isInVideo. The players are stopped either way.
void VideoPlayerBase::StopPlayers(bool wasPlaying) {
    if (auto* player = videoPlayer.Get())
        player->Stop();
    if (auto* audio = audioTrackPlayer.Get())
        audio->Stop();
    // An idle video has nothing to report stopped.
    if (wasPlaying) {
        OnVideoStopped.Invoke();
        ReportVideo(ReportedInteraction(), "stop", nullptr, 0.0);
    }
}

void VideoPlayerBase::ShowControls(engine::MeshRenderer* screen, bool shown) {
    if (auto* canvas = controlCanvas.Get())
        canvas->SetEnabled(shown);
    if (screen)
        screen->SetEnabled(shown);
}

void VideoPlayerBase::DisableControlsUntilPlaying(bool waitEndOfFrame) {
    // The earlier wait is ended first, so two tasks never work on the pause button at once.
    StopTask(controls_task_);
    controls_task_ = StartTask(ControlsDisabled(pauseButton, videoPlayer, waitEndOfFrame));
}

void VideoPlayerBase::StopControlsTask() {
    StopTask(controls_task_);
    controls_task_ = 0;
}

void VideoPlayerBase::ReadTimes() {
    // Without a player, frame, frame count and rate all go in as 0. Both times are converted with
    // the same rate, so they stay comparable.
    auto* player = videoPlayer.Get();
    const double rate = player ? player->FrameRate() : 0;
    current_time_ = VideoSeconds(player ? player->Frame() : 0, rate);
    total_time_ = VideoSeconds(player ? player->FrameCount() : 0, rate);
}

}  // namespace orvana
