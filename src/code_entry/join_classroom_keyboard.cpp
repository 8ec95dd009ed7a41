// Digit boxes and their caret.
#include "src/code_entry/join_classroom_keyboard.h"

namespace orvana {

// Fills a row of digit boxes from key clicks and keeps a blinking caret at the box to be written
// next. Awake subscribes UpdateCode to the keys, and OnDestroy takes those subscriptions back.
// nextIndex runs from 0 to the number of boxes, so it also tells how many are filled, and the
// caret follows it through CaretHandler, which runs the blink as a task.
void CaretHandler::UpdateCaretPosition(engine::Transform& parent) {
    if (engine::GameObject* c = caret.Get()) {
        c->GetTransform().SetParent(&parent, false);
        c->GetTransform().SetLocalPosition({0, 0, 0});
    }
}

void CaretHandler::SetCaretState(bool value) {
    if (engine::GameObject* c = caret.Get())
        c->SetActive(value);
    SetBlinkState(value);
}

void CaretHandler::SetBlinkState(bool value) {
    blinks_ = value;
    // UpdateCode asks for the caret on each accepted digit; without this stop, several tasks would
    // flip the same image.
    StopTask(blink_);
    if (value)
        blink_ = StartTask(Blink());
}

void CaretHandler::OnEnable() {
    // The blink ended with the hide, perhaps in its off half: the caret shows, and blinks, again.
    if (engine::Image* sprite = caretSprite.Get())
        sprite->SetEnabled(true);
    if (engine::GameObject* c = caret.Get(); blinks_ && c && c->ActiveSelf())
        SetBlinkState(true);
}

// Each blink starts with the caret shown.
engine::Task CaretHandler::Blink() {
    if (engine::Image* sprite = caretSprite.Get())
        sprite->SetEnabled(true);
    for (;;) {
        // At the default 0.5 seconds a full on-and-off cycle takes one second.
        co_await engine::WaitSeconds{caretBlinkingRate};
        // The handle is read again after each wait, because the caret may be gone or hidden by
        // then; either ends the task.
        engine::GameObject* c = caret.Get();
        if (!c || !c->ActiveInHierarchy())
            co_return;
        if (engine::Image* sprite = caretSprite.Get())
            sprite->SetEnabled(!sprite->Enabled());
    }
}

void JoinClassroomKeyboard::Awake() {
    for (const auto& key : keys) {
        if (NumberKey* k = key.Get()) {
            // The listener captures this object, so its id is kept beside the key for removal in
            // OnDestroy.
            subscriptions_.emplace_back(
                key, k->OnKeyClicked.AddListener([this](const std::string& v) { UpdateCode(v); }));
        }
    }
}

void JoinClassroomKeyboard::OnDestroy() {
    for (auto& [key, id] : subscriptions_) {
        if (NumberKey* k = key.Get())
            k->OnKeyClicked.RemoveListener(id);
    }
    subscriptions_.clear();
}

void JoinClassroomKeyboard::SetBox(std::int32_t index, const std::string& value) {
    if (index < 0 || index >= static_cast<std::int32_t>(code.size()))
        return;
    if (engine::Text* box = code[static_cast<std::size_t>(index)].Get())
        box->SetText(value);
}

void JoinClassroomKeyboard::MoveCaret(std::int32_t index) {
    CaretHandler* caret = caretHandler.Get();
    if (!caret || index < 0 || index >= static_cast<std::int32_t>(code.size()))
        return;
    if (engine::Text* box = code[static_cast<std::size_t>(index)].Get())
        caret->UpdateCaretPosition(box->GetTransform());
}

void JoinClassroomKeyboard::UpdateCode(const std::string& value) {
    const auto boxes = static_cast<std::int32_t>(code.size());
    // Every box is filled, so a further digit is dropped.
    if (nextIndex == boxes)
        return;
    if (CaretHandler* caret = caretHandler.Get())
        caret->SetCaretState(true);
    SetBox(nextIndex, value);
    currentIndex = nextIndex;
    ++nextIndex;
    // With six boxes, the sixth digit takes nextIndex from 5 to 6; no box is left for the caret,
    // so it is hidden.
    if (nextIndex == boxes) {
        if (CaretHandler* caret = caretHandler.Get())
            caret->SetCaretState(false);
    } else {
        MoveCaret(nextIndex);
    }
}

void JoinClassroomKeyboard::Backspace() {
    if (nextIndex == 0)
        return;
    // currentIndex trails nextIndex by one: after three digits, box 2 is emptied and nextIndex
    // falls from 3 to 2. Once no digit is left, currentIndex is -1.
    SetBox(currentIndex, "");
    --currentIndex;
    --nextIndex;
    // A full row had hidden the caret, and now a box is free again.
    if (CaretHandler* caret = caretHandler.Get())
        caret->SetCaretState(true);
    MoveCaret(nextIndex);
}

void JoinClassroomKeyboard::Clear() {
    currentIndex = 0;
    nextIndex = 0;
    MoveCaret(0);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(code.size()); ++i)
        SetBox(i, "");
}

std::string JoinClassroomKeyboard::GetCode() const {
    std::string text;
    for (const auto& box : code) {
        // Empty boxes add nothing, so three digits in six boxes give a string of three characters.
        if (const engine::Text* t = box.Get())
            text += t->GetText();
    }
    return text;
}

}  // namespace orvana
