// Notifying walks a copy of the observer list, so an observer may change the list while it
// reacts without disturbing the others of the same report.
#include "src/app_shell/error_receiver.h"

#include <string>

#include "engine/core/game_object.h"

namespace orvana {

ErrorReceiver::ErrorReceiver() {
    instance_ = this;
}

void ErrorReceiver::Notify(const ErrorModel& model) {
    const std::vector<engine::Handle<ErrorObserver>> observers = _observers;
    for (const auto& observer : observers) {
        if (ErrorObserver* live = observer.Get())
            live->ObserveError(model);
    }
}

void ErrorContent::Enable() {
    GetGameObject().SetActive(true);
}

void ErrorContent::Enable(std::string_view text) {
    if (engine::Text* plain = _errorText.Get())
        plain->SetText(std::string(text));
    if (engine::Text* rich = richText.Get())
        rich->SetText(std::string(text));
    Enable();
}

void ErrorContent::Disable() {
    GetGameObject().SetActive(false);
}

}  // namespace orvana
