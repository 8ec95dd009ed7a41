// A component that fetches one JSON document by GET and hands the finished request to its
// subclass (the server status check is one). While the request runs a "reloading" object can be
// shown; when it ends a loading text is cleared.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/net/http_request.h"
#include "engine/ui/ui.h"

namespace orvana {

class JSONDownloader : public engine::Component {
public:
    bool isTestMode = false;
    std::string directory;  // address the file name is appended to
    std::string filename;
    std::string testFilename;                          // fetched instead of filename in test mode
    engine::Handle<engine::GameObject> _reloadObject;  // shown while loading
    engine::Handle<engine::Text> _loadingDetails;      // cleared when done

    // Starts the download task on this component.
    void RetrieveData();
    bool IsDownloading() const { return IsTaskRunning(task_); }

protected:
    // Receives the finished request, whatever its result.
    virtual void processData(const std::shared_ptr<engine::HttpRequest>& request) = 0;

private:
    engine::Task download();

    engine::TaskId task_ = 0;
};

}  // namespace orvana
