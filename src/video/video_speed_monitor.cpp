// A picture that stands still after its first second counts as frozen and is re-sought to where it
// stands; an HTTP error status counts as an answer, only a failed connection as a loss.
#include "src/video/video_speed_monitor.h"

#include <cstdlib>

#include "engine/net/http.h"
#include "engine/net/http_request.h"

namespace orvana {

// Watches playback with repeating tasks. Monitor compares the frame position between checks and
// raises the freeze and restore events, WaitSkip holds both players until a skip has landed and
// then starts Monitor again, and Check probes the network. Task ids are kept so that a stop or a
// new start can end the task before it.
void VideoSpeedMonitor::StartMonitoring() {
    StopTask(monitoringProcess);
    isFreezing = false;
    currentFrame = previousFrame = speedPerSecond = 0;
    monitoringProcess = StartTask(Monitor());
}

void VideoSpeedMonitor::StopMonitoring() {
    StopTask(monitoringProcess);
    monitoringProcess = 0;
}

void VideoSpeedMonitor::OnVideoStopped() {
    StopMonitoring();
    StopTask(waitSkip);
    waitSkip = 0;
}

void VideoSpeedMonitor::OnStartTrySkip(double expected) {
    // Monitoring rests during a skip, because WaitSkip pauses the players and a paused picture
    // would look frozen.
    StopMonitoring();
    StopTask(waitSkip);
    waitSkip = StartTask(WaitSkip(expected));
}

void VideoSpeedMonitor::PlayBoth() {
    if (auto* platform = youtubePlayer.Get())
        platform->Play();
    // The audio player is started only when it has an address; a stream with its own sound leaves
    // it empty.
    if (auto* audio = audioPlayer.Get(); audio && !audio->url.empty())
        audio->Play();
}

void VideoSpeedMonitor::PauseBoth() {
    if (auto* platform = youtubePlayer.Get())
        platform->Pause();
    if (auto* audio = audioPlayer.Get())
        audio->Pause();
}

engine::Task VideoSpeedMonitor::Monitor() {
    co_await engine::WaitSeconds{kCheckSeconds};
    for (;;) {
        while (shouldPause)
            co_await engine::NextFrame{};
        auto* player = videoPlayer.Get();
        if (!player)
            co_return;
        // A stalled start is resumed; a video that played to its end stays there.
        if (player->IsPrepared() && !player->IsPlaying() && !player->HasEnded())
            if (auto* platform = youtubePlayer.Get())
                platform->Play();
        previousFrame = currentFrame;
        currentFrame = player->Frame();
        // This is the number of frames moved since the last check, not per second: going from
        // frame 300 to 315 gives 15.
        speedPerSecond = currentFrame - previousFrame;
        if (isFreezing) {
            if (speedPerSecond > 0) {
                isFreezing = false;
                onVideoRestore.Invoke();
            }
        } else if (speedPerSecond <= 0 && player->Time() >= 1 && !player->HasEnded()) {
            // While isFreezing is set this branch is not entered again, so one freeze raises one
            // event and one seek until the frame advances.
            isFreezing = true;
            onVideoFreeze.Invoke();
            std::int64_t count = player->FrameCount();
            // A frame count of 0 would mean dividing by zero, so no seek is made then. Frame 450
            // of 1800 seeks to 0.25.
            if (auto* platform = youtubePlayer.Get(); platform && count > 0)
                platform->SkipToPercent(static_cast<double>(currentFrame) /
                                        static_cast<double>(count));
        }
        co_await engine::WaitSeconds{kCheckSeconds};
    }
}

engine::Task VideoSpeedMonitor::WaitSkip(double expected) {
    for (;;) {
        auto* player = videoPlayer.Get();
        if (!player)
            co_return;
        auto target =
            static_cast<std::int64_t>(expected * static_cast<double>(player->FrameCount()));
        // The position need only be close: a skip to 0.25 of 1800 frames has target 450 and
        // accepts frames 389 to 511. Until then both players are paused again on each round.
        if (std::llabs(player->Frame() - target) <= kSkipWindowFrames)
            break;
        PauseBoth();
        co_await engine::WaitSeconds{kSkipWaitSeconds};
    }
    PlayBoth();
    monitoringProcess = StartTask(Monitor());
}

void VideoConnectionChecker::StartCheck() {
    // A check that is already running is left alone, so repeated starts do not probe twice as
    // often.
    if (!IsTaskRunning(check_))
        check_ = StartTask(Check());
}

void VideoConnectionChecker::StopCheck() {
    StopTask(check_);
    check_ = 0;
}

engine::Task VideoConnectionChecker::Check() {
    co_await engine::WaitSeconds{1};
    for (;;) {
        auto request = engine::HttpRequest::Get(url);
        request->SetMaxResponseBytes(64 * 1024);
        engine::AbortUnlessDone guard(request);
        engine::Http::Send(request);
        co_await engine::WaitFor(request);
        if (request->Result() == engine::HttpResult::ConnectionError) {
            // The event is raised only on the change to lost; further failed probes stay silent
            // until one gets an answer.
            if (!isLost) {
                isLost = true;
                onConnectionLost.Invoke();
            }
        } else {
            isLost = false;  // an HTTP error status is an answer, not a loss
        }
        co_await engine::WaitSeconds{1};
        co_await engine::WaitSeconds{1};
    }
}

}  // namespace orvana
