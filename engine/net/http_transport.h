// The seam between requests and the network: a transport carries requests and fills in their
// replies when polled. CurlTransport talks to real servers; FakeTransport plays scripted replies
// in unit tests. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/http_request.h"

namespace engine {

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Begins carrying the request; its reply is filled in during later Poll calls.
    virtual void Start(std::shared_ptr<HttpRequest> request) = 0;
    // Stops the transfer; the request ends as a connection error "Request aborted".
    virtual void Cancel(HttpRequest& request) = 0;
    // Advances transfers; waits up to max_wait_seconds for network activity, and only while
    // transfers are active.
    virtual void Poll(double max_wait_seconds) = 0;
    virtual int ActiveCount() const = 0;

protected:
    // What a transport may do to a request it carries; HttpRequest keeps the shared rules
    // (size limit, file streaming, status classification) so every transport behaves alike.
    // False (with a warning) when the request was already sent or has ended.
    static bool MarkSent(HttpRequest& r, HttpTransport* t) { return r.MarkSent(t); }
    static void Release(HttpRequest& r) { r.transport_ = nullptr; }
    static void ClearResponseHeaders(HttpRequest& r) { r.ClearResponseHeaders(); }
    static bool AddResponseHeader(HttpRequest& r, std::string_view name, std::string_view value) {
        return r.AddResponseHeader(name, value);
    }
    // False when the body cannot be taken (over the size limit, file write failed); the
    // transport then stops the transfer and the request ends as a data processing error.
    static bool ReceiveBody(HttpRequest& r, std::string_view bytes) { return r.ReceiveBody(bytes); }
    static void ReportProgress(HttpRequest& r, std::uint64_t received, std::uint64_t expected) {
        r.ReportProgress(received, expected);
    }
    // `file_error`: the error number when the download file could not be written.
    static void FailBody(HttpRequest& r, std::string error, int file_error = 0) {
        r.FailBody(std::move(error), file_error);
    }
    // The server answered: success below 400, a protocol error from 400 on.
    static void CompleteWithStatus(HttpRequest& r, long status) { r.CompleteWithStatus(status); }
    // The transfer failed; a body failure recorded earlier takes precedence. status is the
    // HTTP status when one had arrived, else 0.
    static void Fail(HttpRequest& r, HttpResult result, std::string error, long status = 0) {
        r.Fail(result, std::move(error), status);
    }
    static void FinishAborted(HttpRequest& r) {
        r.Finish(HttpResult::ConnectionError, "Request aborted");
    }
};

}  // namespace engine
