// The download is a member coroutine, so the task refers to the component that owns it and ends
// with it.
#include "src/server_calls/json_downloader.h"

#include "engine/net/http.h"

namespace orvana {

void JSONDownloader::RetrieveData() {
    task_ = StartTask(download());
}

engine::Task JSONDownloader::download() {
    engine::AbortUnlessDone guard(
        engine::HttpRequest::Get(directory + (isTestMode ? testFilename : filename)));
    const std::shared_ptr<engine::HttpRequest>& request = guard.Request();
    engine::Http::Send(request);
    while (!request->IsDone()) {
        if (engine::GameObject* reload = _reloadObject.Get())
            reload->SetActive(true);
        co_await engine::NextFrame{};
    }
    if (engine::Text* details = _loadingDetails.Get())
        details->SetText("");
    if (engine::GameObject* reload = _reloadObject.Get())
        reload->SetActive(false);
    processData(request);
}

}  // namespace orvana
