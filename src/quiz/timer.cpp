// The count-down steps at once when started, then once a second; the display routine reads the
// time once a second, also while paused.
#include "src/quiz/timer.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/quiz/quiz.h"

namespace orvana {

// Counts a quiz's time down and shows it on the screen's timer views. Timer owns the minutes and
// seconds, which Config must set before StartTimer, and lowers them in the CountDown task.
// TimerController starts and stops that task together with its own NotifyViews task, which copies
// the time to each TimerView. When the time is up, CountDown itself ends the running quiz.
void Timer::Config(int minuteLeft, int secondLeft) {
    minute = minuteLeft;
    second = secondLeft;
}

void Timer::StartTimer() {
    if (ended_ || IsRunning())
        return;
    routine_ = StartTask(CountDown());
}

// The time left is kept, so a later StartTimer goes on from there.
void Timer::StopTimer() {
    if (routine_ != 0)
        StopTask(routine_);
    routine_ = 0;
}

bool Timer::IsRunning() const {
    return routine_ != 0 && IsTaskRunning(routine_);
}

engine::Task Timer::CountDown() {
    for (;;) {
        if (isTimeUp()) {
            ended_ = true;
            // Cleared before the listeners and the quiz run: a StopTimer called from them then
            // finds no task and does not stop this one while it is executing.
            routine_ = 0;
            OnTimeUp.Invoke();
            if (Quiz* quiz = Quiz::Instance()) {
                Quiz::AnyQuizStep().Invoke("time-up", *quiz);
                quiz->End();
            }
            co_return;
        }
        if (isPausing) {
            co_await engine::NextFrame{};
            continue;
        }
        // From 1:00 the first pass gives 0:59 at once and 0:00 follows after 59 seconds; that pass
        // still waits its second, so the next time-up test comes at 60.
        if (second <= 0) {
            --minute;
            second = 59;
        } else {
            --second;
        }
        co_await engine::WaitSeconds{1};
    }
}

std::string TimerView::Format(int minuteLeft, int secondLeft) {
    // A finished count-down is shown as blank text; 9 minutes and 5 seconds give "09 : 05".
    if (minuteLeft == 0 && secondLeft == 0)
        return {};
    return fmt::format("{:02} : {:02}", minuteLeft, secondLeft);
}

void TimerView::UpdateView(int minuteLeft, int secondLeft) {
    if (!text)
        text = GetGameObject().GetComponent<engine::Text>();
    if (engine::Text* shown = text.Get())
        shown->SetText(Format(minuteLeft, secondLeft));
}

void TimerController::CollectViews() {
    if (!timerViews.empty())
        return;
    for (TimerView* view : GetWorld().FindObjectsOfType<TimerView>(true))
        timerViews.emplace_back(view);
}

void TimerController::StartTimer() {
    CollectViews();
    // The old display task is stopped so that a repeated start does not leave two running; the
    // count-down itself ignores a start while it runs.
    if (notify_views_ != 0)
        StopTask(notify_views_);
    if (Timer* countDown = timer.Get())
        countDown->StartTimer();
    notify_views_ = StartTask(NotifyViews());
}

void TimerController::StopTimer() {
    CollectViews();
    if (Timer* countDown = timer.Get())
        countDown->StopTimer();
    if (notify_views_ != 0)
        StopTask(notify_views_);
    notify_views_ = 0;
}

bool TimerController::IsTimeUp() const {
    const Timer* countDown = timer.Get();
    return countDown && countDown->isTimeUp();
}

void TimerController::Pause() {
    if (Timer* countDown = timer.Get())
        countDown->Pause();
}

void TimerController::Unpause() {
    if (Timer* countDown = timer.Get())
        countDown->Unpause();
}

engine::Task TimerController::NotifyViews() {
    for (;;) {
        if (const Timer* countDown = timer.Get()) {
            for (const auto& view : timerViews) {
                if (TimerView* shown = view.Get())
                    shown->UpdateView(countDown->minute, countDown->second);
            }
        }
        co_await engine::WaitSeconds{1};
    }
}

}  // namespace orvana
