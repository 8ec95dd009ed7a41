// The digit-box code entry of the join screen: one box per digit, filled from the pad's keys, and
// a blinking caret in the box the next digit goes to (hidden once every box is filled). A keypad
// shown again shows its caret, and a blink cut by the hide starts over.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/widgets/number_pad.h"

namespace orvana {

class CaretHandler : public engine::Component {
public:
    engine::Handle<engine::GameObject> caret;
    engine::Handle<engine::Image> caretSprite;
    float caretBlinkingRate = 0.5f;  // seconds per half period

    // The caret becomes a child of parent, at its origin.
    void UpdateCaretPosition(engine::Transform& parent);
    // Shows or hides the caret; a shown caret blinks.
    void SetCaretState(bool value);
    void SetBlinkState(bool value);
    bool IsBlinking() const { return IsTaskRunning(blink_); }

    void OnEnable() override;

private:
    engine::Task Blink();
    engine::TaskId blink_ = 0;
    bool blinks_ = false;  // asked to blink; a hide stops the task, not the wish
};

class JoinClassroomKeyboard : public engine::Component {
public:
    std::vector<engine::Handle<engine::Text>> code;  // one box per digit
    std::vector<engine::Handle<NumberKey>> keys;
    engine::Handle<CaretHandler> caretHandler;
    std::int32_t currentIndex = 0;  // box last written
    std::int32_t nextIndex = 0;     // box written next

    // The boxes' texts in order.
    std::string GetCode() const;
    void Clear();
    void Backspace();
    void UpdateCode(const std::string& value);

    void Awake() override;
    void OnDestroy() override;

private:
    void SetBox(std::int32_t index, const std::string& value);
    void MoveCaret(std::int32_t index);

    std::vector<std::pair<engine::Handle<NumberKey>, engine::ListenerId>> subscriptions_;
};

}  // namespace orvana
