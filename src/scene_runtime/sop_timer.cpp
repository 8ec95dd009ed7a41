// The minutes setting is converted in 64 bits and clamped, so a huge value cannot overflow; the
// text pads the minutes below ten with "0".
#include "src/scene_runtime/sop_timer.h"

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

std::string SOPTimer::TimeText(std::int32_t seconds) {
    // 599 gives the translated "Time: 0" followed by 9:59, and 600 the translated "Time: "
    // followed by 10:0.
    const std::string prefix =
        TextLocalizationManager::GetTranslatedText(seconds >= 600 ? "Time: " : "Time: 0");
    return prefix + std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
}

void SOPTimer::ShowTime() {
    if (engine::Text* text = timerText.Get())
        text->SetText(TimeText(currentQuestionTimerSeconds));
}

void SOPTimer::Start() {
    quizInProgress = true;
    // Whole minutes of a setting; the product is taken in 64 bits so a huge one cannot overflow.
    const std::int64_t seconds = std::int64_t{question_time_limit_minutes} * 60;
    // Settings above 35791394 minutes are held at INT32_MAX.
    currentQuestionTimerSeconds = static_cast<std::int32_t>(
        seconds > INT32_MAX ? INT32_MAX : (seconds < INT32_MIN ? INT32_MIN : seconds));
    ShowTime();
}

void SOPTimer::Update() {
    if (!quizInProgress)
        return;
    secondTimer += static_cast<float>(GetWorld().GetClock().DeltaTime());
    if (secondTimer >= 1) {
        --currentQuestionTimerSeconds;
        ShowTime();
        secondTimer = 0;
    }
    // Tested on every update, so a limit of zero or less ends the run on the first one.
    if (currentQuestionTimerSeconds <= 0)
        quizInProgress = false;
}

}  // namespace orvana
