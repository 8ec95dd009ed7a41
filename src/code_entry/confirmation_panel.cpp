// Confirmation question and invalid-code notice.
#include "src/code_entry/confirmation_panel.h"

#include "engine/core/game_object.h"

namespace orvana {
namespace {

// Puts a question with its button handlers on a panel, and shows or hides the invalid-code notice.
// The longer setConfirmationQuote forms build on the shorter ones and install their handlers
// through Replace, which clears the old ones first so that a click does not also answer an earlier
// question. The timed notice is shown at once and hidden by a task that waits and then calls
// Disable.
void Replace(const engine::Handle<engine::Button>& button, std::function<void()> callback) {
    if (engine::Button* b = button.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(callback));
    }
}

}  // namespace

void ConfirmationPanel::setConfirmationQuote(std::string_view quote) {
    if (engine::Text* t = text.Get())
        t->SetText(std::string(quote));
    if (engine::Text* t = richText.Get())
        t->SetText(std::string(quote));
}

// Leaves the handlers of the no button as they were.
void ConfirmationPanel::setConfirmationQuote(std::string_view quote,
                                             std::function<void()> yesCallback) {
    setConfirmationQuote(quote);
    Replace(yesButton, std::move(yesCallback));
}

void ConfirmationPanel::setConfirmationQuote(std::string_view quote,
                                             std::function<void()> yesCallback,
                                             std::function<void()> noCallback) {
    setConfirmationQuote(quote, std::move(yesCallback));
    Replace(noButton, std::move(noCallback));
}

std::string ConfirmationPanel::Quote() const {
    // The rich text is preferred; the plain one is read only when there is no rich text, and with
    // neither the result is empty.
    if (const engine::Text* t = richText.Get())
        return t->GetText();
    if (const engine::Text* t = text.Get())
        return t->GetText();
    return {};
}

void InvalidCodeUI::Awake() {
    if (!text) {
        for (engine::Text* t : GetGameObject().GetComponentsInChildren<engine::Text>(true)) {
            // The rich text may be among the children as well; skipping it keeps the two handles
            // on different texts.
            if (t != richText.Get()) {
                text = t;
                break;
            }
        }
    }
    if (!image)
        image = GetComponent<engine::Image>();
}

// Switches the components on and off, not the game object, whose own active state stays as it is.
void InvalidCodeUI::SetShown(bool shown) {
    if (engine::Text* t = text.Get())
        t->SetEnabled(shown);
    if (engine::Image* i = image.Get())
        i->SetEnabled(shown);
    if (engine::Text* t = richText.Get())
        t->SetEnabled(shown);
}

void InvalidCodeUI::Enable() {
    SetShown(true);
}

void InvalidCodeUI::Enable(std::string_view quote) {
    SetShown(true);
    if (engine::Text* t = text.Get())
        t->SetText(std::string(quote));
    if (engine::Text* t = richText.Get())
        t->SetText(std::string(quote));
}

void InvalidCodeUI::Disable() {
    SetShown(false);
}

bool InvalidCodeUI::IsShown() const {
    // SetShown gives text and image the same state, so the first one that exists answers for both.
    if (const engine::Text* t = text.Get())
        return t->Enabled();
    if (const engine::Image* i = image.Get())
        return i->Enabled();
    return false;
}

void InvalidCodeUI::EnableThenDisable() {
    Enable();
    // The call returns without waiting for the two seconds; the task does the hiding.
    StartTask(HideLater());
}

void InvalidCodeUI::EnableThenDisable(std::string_view quote) {
    Enable(quote);
    StartTask(HideLater());
}

engine::Task InvalidCodeUI::HideLater() {
    co_await engine::WaitSeconds{kShownSeconds};
    Disable();
}

}  // namespace orvana
