// The keypad code and its display.
#include "src/code_entry/code_controller.h"

#include "engine/core/game_object.h"

namespace orvana {

// Holds the typed code and redraws it after each change. The controller's three edit methods
// change the Code first and then call Show, which writes the whole string to the display if there
// is one.
void Code::Add(char c) {
    if (numberStack.size() < kMaxLength)
        numberStack.push_back(c);
}

void Code::Delete() {
    if (!numberStack.empty())
        numberStack.pop_back();
}

void CodeUI::Start() {
    for (engine::Text* t : GetGameObject().GetComponents<engine::Text>()) {
        // The first text of each kind is taken, and a handle already set is kept.
        if (t->richText && !richText)
            richText = t;
        else if (!t->richText && !text)
            text = t;
    }
}

void CodeUI::update(const std::string& code) {
    if (engine::Text* t = text.Get())
        t->SetText(code);
    if (engine::Text* t = richText.Get())
        t->SetText(code);
}

void CodeController::InsertCharacterToCode(std::int32_t number) {
    // 48 is the character '0', so 7 gives 55, which is '7'.
    code.Add(static_cast<char>(48 + number));
    Show();
}

void CodeController::DeleteCharacterFromCode() {
    code.Delete();
    Show();
}

void CodeController::ClearCharacterFromCode() {
    code.Clear();
    Show();
}

void CodeController::Show() {
    if (CodeUI* ui = codeUI.Get())
        ui->update(code.ToString());
}

}  // namespace orvana
