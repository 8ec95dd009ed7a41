// The transport and the completion observer live in one process-wide state; swapping the
// transport ends the old one's requests first.
#include "engine/net/http.h"

#include <utility>
#include <vector>

#include "engine/net/curl_transport.h"

namespace engine {
namespace {

struct HttpState {
    std::unique_ptr<HttpTransport> transport;
    std::vector<std::shared_ptr<HttpRequest>> in_flight;  // sent, not yet reported finished
    Http::CompletionObserver observer;
};

HttpState& CurrentHttpState() {
    static HttpState state;
    return state;
}

void ReportFinished() {
    HttpState& state = CurrentHttpState();
    std::vector<std::shared_ptr<HttpRequest>> finished;
    std::erase_if(state.in_flight, [&](const std::shared_ptr<HttpRequest>& request) {
        if (!request->IsDone())
            return false;
        finished.push_back(request);
        return true;
    });
    // The observer may send new requests; they are reported at a later poll.
    Http::CompletionObserver observer = state.observer;
    // The finished requests are already off the list, so an observer set later does not hear of
    // them.
    if (!observer)
        return;
    for (const auto& request : finished)
        observer(*request);
}

}  // namespace

void Http::SetTransport(std::unique_ptr<HttpTransport> transport) {
    // Destroy the old transport first so its requests end before the new one takes over.
    CurrentHttpState().transport.reset();
    CurrentHttpState().transport = std::move(transport);
    ReportFinished();
}

HttpTransport& Http::Transport() {
    HttpState& state = CurrentHttpState();
    if (!state.transport)
        state.transport = std::make_unique<CurlTransport>();
    return *state.transport;
}

void Http::Send(std::shared_ptr<HttpRequest> request) {
    if (!request)
        return;
    // Read before Start, which marks the request as sent. A second Send of the same request is not
    // listed again, so it is reported once.
    bool fresh = !request->IsSent() && !request->IsDone();
    Transport().Start(request);
    if (fresh)
        CurrentHttpState().in_flight.push_back(std::move(request));
}

void Http::Poll(double max_wait_seconds) {
    HttpState& state = CurrentHttpState();
    // Polling before first use does not create a transport.
    if (state.transport)
        state.transport->Poll(max_wait_seconds);
    ReportFinished();
}

int Http::ActiveCount() {
    HttpState& state = CurrentHttpState();
    return state.transport ? state.transport->ActiveCount() : 0;
}

void Http::SetCompletionObserver(CompletionObserver observer) {
    CurrentHttpState().observer = std::move(observer);
}

}  // namespace engine
