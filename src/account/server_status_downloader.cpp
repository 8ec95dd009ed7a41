// Observers are collected when the screen starts, inactive ones included; an empty or unreadable
// body reaches them as no status.
#include "src/account/server_status_downloader.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

void ServerStatusDownloader::Start() {
    observers.clear();
    for (ServerObserver* observer : GetWorld().FindObjectsOfType<ServerObserver>(true))
        observers.emplace_back(observer);
    for (const auto& observer : observers) {
        if (observer)
            observer->OnServerInit();
    }
}

void ServerStatusDownloader::processData(const std::shared_ptr<engine::HttpRequest>& request) {
    // The body is read whatever the outcome; an empty or unreadable one holds no status.
    result =
        request->Text().empty() ? std::nullopt : ServerStatus::TryCreateFromJSON(request->Text());
    for (const auto& observer : observers) {
        // A handle is empty once its observer is destroyed, which can happen between the search
        // and a reply.
        if (observer)
            observer->UpdateOnServerStatusChanged(result);
    }
}

void MaintenancePanel::OnServerInit() {
    GetGameObject().SetActive(false);
}

void MaintenancePanel::UpdateOnServerStatusChanged(const std::optional<ServerStatus>& status) {
    if (!error)
        return;
    // No status reads as a lost connection; a status other than "200" shows the server's own
    // message, so "502" and an unknown code look alike.
    if (!status) {
        error->Enable(TextLocalizationManager::GetTranslatedText(
            "No Network found \nPlease Check your Internet Connection"));
    } else if (status->status == ServerStatus::kAvailable) {
        error->Disable();
    } else {
        error->Enable(status->message);
    }
}

void OrvanaGalleryPanel::OnServerInit() {
    GetGameObject().SetActive(false);
}

void OrvanaGalleryPanel::UpdateOnServerStatusChanged(const std::optional<ServerStatus>& status) {
    // A reply without a status hides the panel again.
    GetGameObject().SetActive(status && status->status == ServerStatus::kAvailable);
}

}  // namespace orvana
