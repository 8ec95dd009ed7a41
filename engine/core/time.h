// One clock per run: a fixed step for headless runs (deterministic durations) or real time for
// the desktop. Stopwatches read the same clock, so measured durations are exact in tests.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    // A fixed step of `step_seconds` per frame (headless) or real elapsed time (step <= 0).
    explicit Clock(double step_seconds = 1.0 / 60.0) : step_(step_seconds) { Reset(); }

    bool IsFixedStep() const { return step_ > 0; }
    double Step() const { return step_; }

    // Advances to the next frame; returns the unscaled delta.
    double Advance();
    void Reset();

    // Unscaled seconds since the clock started (the run's "real" time).
    double RealtimeSinceStartup() const;
    double UnscaledDeltaTime() const { return unscaled_delta_; }
    double UnscaledTime() const { return unscaled_time_; }

    // Scaled time, advanced by delta x TimeScale each frame.
    double DeltaTime() const { return unscaled_delta_ * time_scale_; }
    double Time() const { return scaled_time_; }
    double TimeScale() const { return time_scale_; }
    void SetTimeScale(double scale) { time_scale_ = scale < 0 ? 0 : scale; }

    std::int64_t FrameCount() const { return frame_count_; }

private:
    double step_;
    double unscaled_delta_ = 0;
    double unscaled_time_ = 0;
    double scaled_time_ = 0;
    double time_scale_ = 1;
    std::int64_t frame_count_ = 0;
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point last_{};
};

// Accumulates elapsed unscaled clock time over repeated start/stop periods.
class Stopwatch {
public:
    explicit Stopwatch(const Clock& clock) : clock_(&clock) {}

    void Start();
    void Stop();
    void Reset();
    void Restart() {
        Reset();
        Start();
    }
    bool IsRunning() const { return running_; }
    double ElapsedSeconds() const;
    double ElapsedMilliseconds() const { return ElapsedSeconds() * 1000.0; }

private:
    const Clock* clock_;
    bool running_ = false;
    double started_at_ = 0;
    double accumulated_ = 0;
};

}  // namespace engine
