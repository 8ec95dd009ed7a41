// Failures shown on the browsing and sign-in screens: the code that meets a failure hands an
// ErrorModel to the screen's ErrorReceiver, which passes it to each ErrorObserver in list order;
// an observer acts only on the statuses it owns, often by showing an ErrorContent.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/records/error_model.h"

namespace orvana {

class ErrorObserver : public engine::Component {
public:
    // Called with every reported failure; acts only when the status (and perhaps the message)
    // is this observer's own.
    virtual void ObserveError(const ErrorModel& model) = 0;
};

class ErrorReceiver : public engine::Component {
public:
    ErrorReceiver();

    // The most recently created receiver; null once it is destroyed.
    static ErrorReceiver* Instance() { return instance_.Get(); }

    // Set when the screen is composed.
    std::vector<engine::Handle<ErrorObserver>> _observers;

    // Calls ObserveError on every live observer, in list order. A model no observer claims is
    // dropped silently.
    void Notify(const ErrorModel& model);

private:
    static inline engine::Handle<ErrorReceiver> instance_;
};

// A panel that shows an error text in a plain and/or a rich text widget.
class ErrorContent : public engine::Component {
public:
    engine::Handle<engine::Text> _errorText;
    engine::Handle<engine::Text> richText;

    // Shows the panel's object.
    void Enable();
    // Writes `text` into each text widget that is set, then shows the panel.
    void Enable(std::string_view text);
    // Hides the panel's object.
    void Disable();
};

}  // namespace orvana
