// Service availability on screens that show it: CheckFirebase waits until the authentication
// service is usable, then asks the status downloader to fetch; GoogleServer runs the same check
// itself and reports maintenance and network failures to the error receiver.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "src/account/server_status_downloader.h"

namespace orvana {

class CheckFirebase : public engine::Component {
public:
    engine::Handle<engine::GameObject> loadingPanel;
    engine::Handle<ServerStatusDownloader> statusDownloader;
    bool isFirebaseReady = false;

    void Start() override;

private:
    engine::Task WaitThenFetch();
};

class GoogleServer : public engine::Component {
public:
    std::string directory;
    std::string filename = "ServerStatus.json";
    std::string testFilename = "ServerStatusTest.json";
    bool isTestMode = false;
    engine::Event<> onServerSuccess;
    engine::Event<> onServerFailed;
    bool isReady = false;

    void Start() override;
    void RetrieveData();

private:
    engine::Task ReadyThenFetch();
    engine::Task Fetch();
};

}  // namespace orvana
