// The quiz's count-down: `Timer` counts minutes and seconds down once a second (paused while the
// student is carried to a question), `TimerController` starts, stops and pauses it and refreshes
// every `TimerView` once a second. When the time is up the quiz ends.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/state_collaborators.h"

namespace orvana {

class Timer : public engine::Component {
public:
    int minute = 0;
    int second = 0;
    bool isPausing = false;

    void Config(int minuteLeft, int secondLeft);
    // Starts (or resumes) the count-down with an immediate step; after a time-out it stays ended.
    void StartTimer();
    void StopTimer();
    bool isTimeUp() const { return minute <= 0 && second <= 0; }
    std::pair<int, int> GetTime() const { return {minute, second}; }
    void Pause() { isPausing = true; }
    void Unpause() { isPausing = false; }

    bool IsRunning() const;
    // The count-down ran out (once per scene load).
    bool HasEnded() const { return ended_; }
    // Raised once, when the time is up, just before the quiz is ended.
    engine::Event<> OnTimeUp;

private:
    engine::Task CountDown();

    engine::TaskId routine_ = 0;
    bool ended_ = false;
};

class TimerView : public engine::Component {
public:
    // The text on the view's own object, found on first use when not set.
    engine::Handle<engine::Text> text;

    // "MM : SS" with two digits each; empty at 0:00.
    void UpdateView(int minuteLeft, int secondLeft);
    static std::string Format(int minuteLeft, int secondLeft);
};

class TimerController : public engine::Component, public IQuizTimer {
public:
    static constexpr std::string_view kObjectName = "Timer Controller";

    engine::Handle<Timer> timer;
    // Collected from the screen when empty at a start or stop.
    std::vector<engine::Handle<TimerView>> timerViews;

    void StartTimer() override;
    void StopTimer() override;
    bool IsTimeUp() const;
    void Pause() override;
    void Unpause() override;

private:
    void CollectViews();
    engine::Task NotifyViews();

    engine::TaskId notify_views_ = 0;
};

}  // namespace orvana
