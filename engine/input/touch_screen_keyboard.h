// The on-screen keyboard a component opens for typed input: what has been typed so far and
// whether the user is done. On a desktop the physical keys type into it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Input;

enum class TouchScreenKeyboardType { Default, NumberPad };

class TouchScreenKeyboard {
public:
    enum class Status { Visible, Done, Canceled };

    // Opens a keyboard holding `text` (cut to `characterLimit` when that is above 0).
    static std::shared_ptr<TouchScreenKeyboard> Open(std::string text, TouchScreenKeyboardType type,
                                                     bool hideInput, int characterLimit);

    const std::string& text() const { return text_; }
    TouchScreenKeyboardType type() const { return type_; }
    bool hideInput() const { return hide_input_; }
    int characterLimit() const { return character_limit_; }
    Status status() const { return status_; }
    bool active() const { return status_ == Status::Visible; }

    // Appends what fits: a number pad takes digits only; nothing once the keyboard is closed.
    void Type(std::string_view characters);
    void Backspace();
    void Close(Status status);

    // Types this frame's keys: a digit or letter key types it ("keypad 4" types 4), "backspace"
    // erases, "return" or "keypad enter" finishes, "escape" cancels.
    void ReadKeys(const Input& input);

private:
    std::string text_;
    TouchScreenKeyboardType type_ = TouchScreenKeyboardType::Default;
    bool hide_input_ = false;
    int character_limit_ = 0;
    Status status_ = Status::Visible;
};

}  // namespace engine
