// A fixed-step clock counts real time as the sum of its steps, so headless runs never read the
// wall clock.
#include "engine/core/time.h"

namespace engine {

// Frame times move only in Advance, by one delta per call, and a stopwatch takes the difference of
// two RealtimeSinceStartup readings. With a fixed step, that difference can change only when a
// frame advances. Reset leaves the time scale as it was.
void Clock::Reset() {
    start_ = last_ = std::chrono::steady_clock::now();
    unscaled_delta_ = unscaled_time_ = scaled_time_ = 0;
    frame_count_ = 0;
}

double Clock::Advance() {
    if (IsFixedStep()) {
        unscaled_delta_ = step_;
    } else {
        auto now = std::chrono::steady_clock::now();
        unscaled_delta_ = std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    unscaled_time_ += unscaled_delta_;
    scaled_time_ += unscaled_delta_ * time_scale_;
    ++frame_count_;
    return unscaled_delta_;
}

double Clock::RealtimeSinceStartup() const {
    if (IsFixedStep())
        return unscaled_time_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Stopwatch::Start() {
    if (running_)
        return;
    running_ = true;
    started_at_ = clock_->RealtimeSinceStartup();
}

void Stopwatch::Stop() {
    if (!running_)
        return;
    // With a 0.5 s step, a stopwatch started at 1.0 and stopped two frames later adds 1.0; stopped
    // within the same frame, it adds 0.
    accumulated_ += clock_->RealtimeSinceStartup() - started_at_;
    running_ = false;
}

void Stopwatch::Reset() {
    running_ = false;
    accumulated_ = 0;
}

double Stopwatch::ElapsedSeconds() const {
    double total = accumulated_;
    if (running_)
        total += clock_->RealtimeSinceStartup() - started_at_;
    return total;
}

}  // namespace engine
