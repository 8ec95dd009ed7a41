// The watchers of a streamed video: the speed monitor looks twice a second at how far the 360
// video moved, resumes a stalled start and re-seeks a frozen picture; the connection checker
// probes an address every two seconds and reports each loss of the network once.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/video/video_player.h"
#include "src/video/youtube_player.h"

namespace orvana {

class VideoSpeedMonitor : public engine::Component {
public:
    static constexpr double kCheckSeconds = 0.5;
    static constexpr std::int64_t kSkipWindowFrames = 61;
    static constexpr double kSkipWaitSeconds = 0.2;

    engine::Handle<engine::VideoPlayer> videoPlayer;
    engine::Handle<engine::VideoPlayer> audioPlayer;
    engine::Handle<YoutubePlayer> youtubePlayer;
    engine::Event<> onVideoFreeze;
    engine::Event<> onVideoRestore;

    std::int64_t currentFrame = 0;
    std::int64_t previousFrame = 0;
    std::int64_t speedPerSecond = 0;
    bool isFreezing = false;
    bool shouldPause = false;

    void StartMonitoring();
    void StopMonitoring();
    void SetPausingStatus(bool paused) { shouldPause = paused; }
    // The student skipped to `expected` (a fraction): wait until the player got there.
    void OnStartTrySkip(double expected);
    void OnVideoStopped();
    bool IsMonitoring() const { return IsTaskRunning(monitoringProcess); }
    bool IsWaitingForSkip() const { return IsTaskRunning(waitSkip); }

private:
    engine::Task Monitor();
    engine::Task WaitSkip(double expected);
    void PlayBoth();
    void PauseBoth();

    engine::TaskId monitoringProcess = 0;
    engine::TaskId waitSkip = 0;
};

class VideoConnectionChecker : public engine::Component {
public:
    // The address probed (a setting of the composed screen).
    std::string url;
    bool isLost = false;
    engine::Event<> onConnectionLost;

    void StartCheck();
    void StopCheck();

    void Start() override { StartCheck(); }
    void OnDisable() override { StopCheck(); }
    void OnDestroy() override { StopCheck(); }

private:
    engine::Task Check();
    engine::TaskId check_ = 0;
};

}  // namespace orvana
