// The service status check with observers: the downloader fetches "ServerStatus.json" and hands
// what it read to every status observer of the screen; the maintenance panel and the gallery panel
// are two of them.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/handle.h"
#include "src/account/server_status.h"
#include "src/app_shell/error_receiver.h"
#include "src/server_calls/json_downloader.h"

namespace orvana {

class ServerObserver : public engine::Component {
public:
    // Once, when the downloader starts.
    virtual void OnServerInit() {}
    // After each fetch, with the status read (none when the body held none).
    virtual void UpdateOnServerStatusChanged(const std::optional<ServerStatus>& status) = 0;
};

class ServerStatusDownloader : public JSONDownloader {
public:
    std::vector<engine::Handle<ServerObserver>> observers;
    std::optional<ServerStatus> result;

    void Start() override;
    void InitializeServer() { RetrieveData(); }

protected:
    void processData(const std::shared_ptr<engine::HttpRequest>& request) override;
};

class MaintenancePanel : public ServerObserver {
public:
    engine::Handle<ErrorContent> error;
    void OnServerInit() override;
    void UpdateOnServerStatusChanged(const std::optional<ServerStatus>& status) override;
};

// A gallery panel shown only while the service is available: hidden when the check starts, shown
// when a status "200" arrives.
class OrvanaGalleryPanel : public ServerObserver {
public:
    void OnServerInit() override;
    void UpdateOnServerStatusChanged(const std::optional<ServerStatus>& status) override;
};

}  // namespace orvana
