// Both read the authentication service's dependency check first; GoogleServer's status reply is
// capped at 64 KB, and a failed connection is reported as "NO_INTERNET".
#include "src/account/check_firebase.h"

#include "engine/account/authentication_service.h"
#include "engine/net/http.h"
#include "engine/services/services.h"
#include "src/account/account_events.h"
#include "src/logging/log_handler.h"

namespace orvana {
namespace {

// Gates the service status request behind the authentication service's dependency check.
// CheckFirebase waits for its ready flag and then leaves the request to a ServerStatusDownloader,
// while GoogleServer sends it itself and turns the answer into events and error reports. This
// constant is the dependency check's good result; the status document is compared with
// ServerStatus::kAvailable instead.
constexpr std::string_view kAvailable = "available";

void ReportFirebaseStatus(std::string code, std::string status, std::string message) {
    if (ErrorReceiver* receiver = ErrorReceiver::Instance())
        receiver->Notify(ErrorModel::Make(std::move(code), std::move(status), std::move(message)));
}

void LogUnresolved(const std::string& result) {
    LogHandler::WriteToViewerLog("Could not resolve all Firebase dependencies: " + result);
}

}  // namespace

// The wait is started even after a failed check. The loading panel then stays up until
// isFirebaseReady, which is public, is set from elsewhere.
void CheckFirebase::Start() {
    const std::string result = engine::Services::Authentication().CheckDependencies();
    if (result == kAvailable)
        isFirebaseReady = true;
    else
        LogUnresolved(result);
    StartTask(WaitThenFetch());
}

engine::Task CheckFirebase::WaitThenFetch() {
    if (loadingPanel)
        loadingPanel->SetActive(true);
    co_await engine::WaitUntil{[this] { return isFirebaseReady; }};
    if (loadingPanel)
        loadingPanel->SetActive(false);
    if (statusDownloader)
        statusDownloader->InitializeServer();
}

// A failed dependency check ends here without a request. Its code "502" makes
// ServerMaintenanceError claim the report.
void GoogleServer::Start() {
    const std::string result = engine::Services::Authentication().CheckDependencies();
    if (result != kAvailable) {
        LogUnresolved(result);
        ReportFirebaseStatus("502", "FIREBASE_ERROR", "Firebase error");
        return;
    }
    isReady = true;
    StartTask(ReadyThenFetch());
}

engine::Task GoogleServer::ReadyThenFetch() {
    co_await engine::NextFrame{};
    co_await Fetch();
}

void GoogleServer::RetrieveData() {
    StartTask(Fetch());
}

engine::Task GoogleServer::Fetch() {
    // The two parts are joined without a separator, so directory must bring its own trailing
    // slash.
    auto request = engine::HttpRequest::Get(directory + (isTestMode ? testFilename : filename));
    request->SetMaxResponseBytes(64 * 1024);
    engine::AbortUnlessDone guard(request);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);
    // Only a connection failure ends the fetch here, and it raises neither server event. Other
    // results, an HTTP error included, go on to be judged by the status parsed from their body.
    if (request->Result() == engine::HttpResult::ConnectionError) {
        ReportFirebaseStatus("0", "NO_INTERNET", "No Internet Connection");
        co_return;
    }
    const ServerStatus status = ServerStatus::CreateFromJSON(request->Text());
    AccountEvents::Status().Invoke(status.status);
    if (status.status == ServerStatus::kAvailable) {
        onServerSuccess.Invoke();
        co_return;
    }
    // Raised for every status but the available one; only the maintenance status also reaches the
    // error receiver.
    onServerFailed.Invoke();
    if (status.status == ServerStatus::kMaintenance)
        ReportFirebaseStatus("502", "MAINTENANCE", "Orvana Lab is under maintenance");
}

}  // namespace orvana
