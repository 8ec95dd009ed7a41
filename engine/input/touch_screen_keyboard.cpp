// Typing honours the character limit and the keyboard's kind (digits only on the number pad);
// on a desktop, return finishes and escape cancels.
#include "engine/input/touch_screen_keyboard.h"

#include <cctype>

#include "engine/input/input.h"

namespace engine {

// The starting text goes through Type once the kind and limit are set, so it is filtered like
// typed input: a number pad with limit 3 opened with "12a45" holds "124".
std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(std::string text,
                                                               TouchScreenKeyboardType type,
                                                               bool hideInput, int characterLimit) {
    auto keyboard = std::make_shared<TouchScreenKeyboard>();
    keyboard->type_ = type;
    keyboard->hide_input_ = hideInput;
    keyboard->character_limit_ = characterLimit;
    keyboard->Type(text);
    return keyboard;
}

void TouchScreenKeyboard::Type(std::string_view characters) {
    for (char c : characters) {
        if (!active())
            return;
        // The limit counts bytes. Testing for above 0 first makes 0 and negative limits mean no
        // limit, instead of casting a negative one to a huge number.
        if (character_limit_ > 0 && text_.size() >= static_cast<std::size_t>(character_limit_))
            return;
        // isdigit and isprint are undefined for negative values, which a plain char can hold.
        const auto byte = static_cast<unsigned char>(c);
        if (type_ == TouchScreenKeyboardType::NumberPad ? !std::isdigit(byte) : !std::isprint(byte))
            continue;
        text_.push_back(c);
    }
}

void TouchScreenKeyboard::Backspace() {
    if (active() && !text_.empty())
        text_.pop_back();
}

// The first close wins: return and escape in the same frame leave Done.
void TouchScreenKeyboard::Close(Status status) {
    if (active())
        status_ = status;
}

void TouchScreenKeyboard::ReadKeys(const Input& input) {
    static constexpr std::string_view kTyped = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Keys arrive as a set, so one frame's characters are typed in kTyped's order, not the order
    // pressed.
    for (char c : kTyped) {
        const std::string key(1, c);
        if (input.GetKeyDown(key) || input.GetKeyDown("keypad " + key))
            Type(key);
    }
    if (input.GetKeyDown("backspace"))
        Backspace();
    if (input.GetKeyDown("return") || input.GetKeyDown("keypad enter"))
        Close(Status::Done);
    if (input.GetKeyDown("escape"))
        Close(Status::Canceled);
}

}  // namespace engine
