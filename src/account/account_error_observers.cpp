// Each observer claims a failure by its status or code ("NO_INTERNET", "UNAUTHENTICATED", "502");
// the list message views show on their own message and hide on "DISABLE".
#include "src/account/account_error_observers.h"

#include "engine/core/game_object.h"
#include "src/account/account_events.h"

namespace orvana {

void LoginFailedError::ObserveError(const ErrorModel& model) {
    if (model.status == errorStatus)
        GetGameObject().SetActive(true);
}

void ServerMaintenanceError::ObserveError(const ErrorModel& model) {
    if (model.code == "502")
        GetGameObject().SetActive(true);
}

void NetworkError::ObserveError(const ErrorModel& model) {
    if (model.status != "NO_INTERNET")
        return;
    GetGameObject().SetActive(true);
    postErrorNotification.Invoke();
}

void SessionExpiredError::ObserveError(const ErrorModel& model) {
    if (model.status != "UNAUTHENTICATED")
        return;
    GetGameObject().SetActive(true);
    postErrorNotification.Invoke();
    AccountEvents::Session().Invoke("expired");
}

void ListMessageView::UpdateDisplay(const ErrorModel& model, std::string_view message) {
    (void)model;
    if (!errorContent)
        return;
    // Any text other than the two tested leaves the content as it is.
    if (message == ShownOn())
        errorContent->Enable();
    else if (message == "DISABLE")
        errorContent->Disable();
}

}  // namespace orvana
