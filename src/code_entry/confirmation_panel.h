// The yes/no question panel of the classroom join and the short-lived invalid-code notice.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"

namespace orvana {

class ConfirmationPanel : public engine::Component {
public:
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Text> richText;
    engine::Handle<engine::Button> yesButton;
    engine::Handle<engine::Button> noButton;

    // Writes the question; the forms with callbacks replace every handler of the buttons.
    void setConfirmationQuote(std::string_view quote);
    void setConfirmationQuote(std::string_view quote, std::function<void()> yesCallback);
    void setConfirmationQuote(std::string_view quote, std::function<void()> yesCallback,
                              std::function<void()> noCallback);
    // The question shown now.
    std::string Quote() const;
};

class InvalidCodeUI : public engine::Component {
public:
    static constexpr double kShownSeconds = 2;
    engine::Handle<engine::Text> text;    // looked up among the children when not set
    engine::Handle<engine::Image> image;  // the notice's own image when not set
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Text> richText;

    void Enable();
    void Enable(std::string_view quote);
    void Disable();
    // Shown now, hidden kShownSeconds later (each call counts from its own start).
    void EnableThenDisable();
    void EnableThenDisable(std::string_view quote);
    bool IsShown() const;

    void Awake() override;

private:
    engine::Task HideLater();
    void SetShown(bool shown);
};

}  // namespace orvana
