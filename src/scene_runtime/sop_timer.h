// A standalone count-down text: whole minutes from its setting, shown as minutes and seconds and
// counted down once per second of frame time until it reaches zero.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

namespace orvana {

class SOPTimer : public engine::Component {
public:
    std::int32_t question_time_limit_minutes = 0;
    engine::Handle<engine::Text> timerText;

    void Start() override;
    void Update() override;

    bool QuizInProgress() const { return quizInProgress; }
    std::int32_t CurrentQuestionTimerSeconds() const { return currentQuestionTimerSeconds; }
    // The translated "Time: " and minutes:seconds; below ten minutes the translated "Time: 0",
    // so the minutes show two digits. Seconds have no leading zero.
    static std::string TimeText(std::int32_t seconds);

private:
    void ShowTime();

    std::int32_t currentQuestionTimerSeconds = 0;
    float secondTimer = 0;
    bool quizInProgress = false;
};

}  // namespace orvana
