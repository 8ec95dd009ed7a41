// The account screens' error panels: each observer activates its own object (and may raise a
// screen event) when a reported failure is its own; the two views follow the scene list's
// display messages.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "src/app_shell/error_receiver.h"

namespace orvana {

// A failed sign-in whose status is `errorStatus` ("LOGIN_FAILED", "LOGIN_CANCELLED", ...).
class LoginFailedError : public ErrorObserver {
public:
    std::string errorStatus;
    void ObserveError(const ErrorModel& model) override;
};

// Any failure with the code "502" (maintenance, an unusable authentication service).
class ServerMaintenanceError : public ErrorObserver {
public:
    void ObserveError(const ErrorModel& model) override;
};

// "NO_INTERNET".
class NetworkError : public ErrorObserver {
public:
    engine::Event<> postErrorNotification;
    void ObserveError(const ErrorModel& model) override;
};

// "UNAUTHENTICATED": the session expired.
class SessionExpiredError : public ErrorObserver {
public:
    engine::Event<> postErrorNotification;
    void ObserveError(const ErrorModel& model) override;
};

// An error content shown on one display message of the scene list and hidden on "DISABLE".
class ListMessageView : public engine::Component {
public:
    engine::Handle<ErrorContent> errorContent;
    void UpdateDisplay(const ErrorModel& model, std::string_view message);

protected:
    virtual std::string_view ShownOn() const = 0;
};

// Shown on "NETWORK ERROR".
class NetworkErrorView : public ListMessageView {
protected:
    std::string_view ShownOn() const override { return "NETWORK ERROR"; }
};

// Shown on "HTTP ERROR".
class SessionExpiredView : public ListMessageView {
protected:
    std::string_view ShownOn() const override { return "HTTP ERROR"; }
};

}  // namespace orvana
