// The process-wide HTTP front that system code uses: send a request, let the frame loop poll
// once per frame, and observe every request as it finishes. The transport is replaceable, so
// tests install a FakeTransport; by default a CurlTransport is created on first use.
#pragma once

#include <functional>
#include <memory>

#include "engine/net/http_request.h"
#include "engine/net/http_transport.h"

namespace engine {

class Http {
public:
    using CompletionObserver = std::function<void(const HttpRequest&)>;

    // Replaces the transport; requests still carried by the old one end as aborted, and every
    // finished request is reported at once. An empty pointer brings back the default (a
    // CurlTransport created on first use).
    static void SetTransport(std::unique_ptr<HttpTransport> transport);
    static HttpTransport& Transport();

    static void Send(std::shared_ptr<HttpRequest> request);
    // Called by the frame loop in its network-completions phase; waits up to max_wait_seconds
    // for network activity while requests are in flight, then reports finished requests.
    static void Poll(double max_wait_seconds);
    static int ActiveCount();

    // Called once for each request sent through Send when it finishes (during Poll).
    static void SetCompletionObserver(CompletionObserver observer);
};

}  // namespace engine
