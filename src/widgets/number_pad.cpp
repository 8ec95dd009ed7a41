// Number keys and the go-to-page pad.
#include "src/widgets/number_pad.h"

#include "engine/core/game_object.h"

namespace orvana {

// Turns button clicks into an entry of characters: a key's click sends its object's name, the pad
// appends it and rewrites the text, and Confirm passes the entry to its listeners.
void NumberKey::Awake() {
    button_ = GetComponent<engine::Button>();
    if (engine::Button* button = button_.Get())
        click_ = button->onClick.AddListener([this] { KeyClicked(); });
}

void NumberKey::OnDestroy() {
    if (engine::Button* button = button_.Get())
        button->onClick.RemoveListener(click_);
}

void NumberKey::KeyClicked() {
    OnKeyClicked.Invoke(GetGameObject().Name());
}

void GoToIndexKeyboard::Awake() {
    for (const auto& key : keys) {
        if (NumberKey* k = key.Get()) {
            subscriptions_.emplace_back(
                key, k->OnKeyClicked.AddListener([this](const std::string& v) { ExecuteKey(v); }));
        }
    }
}

void GoToIndexKeyboard::OnDestroy() {
    // Each listener id belongs to one key's event, so the pair is kept together; a key that is
    // already gone is skipped.
    for (auto& [key, id] : subscriptions_) {
        if (NumberKey* k = key.Get())
            k->OnKeyClicked.RemoveListener(id);
    }
    subscriptions_.clear();
}

void GoToIndexKeyboard::ExecuteKey(const std::string& key) {
    // The length is checked before appending: with a limit of 3, "12" takes a "7" to become "127",
    // and a further key is ignored.
    if (static_cast<std::int32_t>(code_string_.size()) < characterLimit) {
        code_string_ += key;
    }
    Show();
}

void GoToIndexKeyboard::Backspace() {
    // pop_back on an empty string is undefined.
    if (code_string_.empty())
        return;
    code_string_.pop_back();
    Show();
}

void GoToIndexKeyboard::ClearCode() {
    code_string_.clear();
    Show();
}

void GoToIndexKeyboard::Confirm() {
    OnConfirmIndex.Invoke(code_string_);
}

void GoToIndexKeyboard::Show() {
    if (engine::Text* t = code.Get())
        t->SetText(code_string_);
}

}  // namespace orvana
