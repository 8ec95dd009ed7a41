// One HTTP request and its reply, shared between the code that waits for it and the transport
// that carries it. The caller fills in method, address, headers and body, sends it through
// engine::Http, and reads progress, result, status and body once IsDone() turns true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class HttpTransport;

enum class HttpResult {
    InProgress,
    Success,
    ConnectionError,      // no connection, failed name lookup, time-out, aborted
    ProtocolError,        // the server answered with an HTTP error status (400 or above)
    DataProcessingError,  // the reply could not be taken in (too large, file not writable)
};

std::string_view ToString(HttpResult result);
std::ostream& operator<<(std::ostream& out, HttpResult result);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpRequest {
public:
    static constexpr std::size_t kDefaultMaxResponseBytes = std::size_t(256) << 20;

    HttpRequest(std::string method, std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    static std::shared_ptr<HttpRequest> Get(std::string url);
    static std::shared_ptr<HttpRequest> Post(std::string url, std::string body,
                                             std::string_view content_type);

    // Settings; they take effect when the request is sent.
    // Replaces a header of the same name (case-insensitive) or appends it. A name or value with a
    // line break or NUL would let text smuggle extra headers, so such a header is refused.
    bool SetHeader(std::string_view name, std::string_view value);
    void SetBody(std::string body) { body_ = std::move(body); }
    void SetTimeoutSeconds(double seconds) { timeout_seconds_ = seconds; }
    void SetMaxResponseBytes(std::size_t bytes) { max_response_bytes_ = bytes; }
    // Streams the body into a temporary file next to path, renamed to path on success only.
    void DownloadToFile(std::filesystem::path path) { download_path_ = std::move(path); }

    const std::string& Method() const { return method_; }
    const std::string& Url() const { return url_; }
    const HttpHeaders& RequestHeaders() const { return request_headers_; }
    std::optional<std::string> RequestHeader(std::string_view name) const;
    const std::string& Body() const { return body_; }
    double TimeoutSeconds() const { return timeout_seconds_; }
    std::size_t MaxResponseBytes() const { return max_response_bytes_; }
    const std::optional<std::filesystem::path>& DownloadPath() const { return download_path_; }

    // State. Progress is the downloaded fraction: 0 while unknown, below 1 while the transfer
    // runs, exactly 1 once the request is done (whatever its result).
    double Progress() const;
    std::uint64_t BytesReceived() const { return bytes_received_; }
    bool IsDone() const { return result_ != HttpResult::InProgress; }
    bool IsSent() const { return sent_; }
    HttpResult Result() const { return result_; }
    long StatusCode() const { return status_code_; }
    const std::string& Error() const { return error_; }
    // The error number of a download file that could not be created, written or stored (ENOSPC:
    // the disk is full); 0 when the file was not the cause.
    int FileError() const { return file_error_; }
    // The body as received; empty when it was streamed to a file.
    const std::string& Text() const { return response_body_; }
    std::string_view Bytes() const { return response_body_; }
    const HttpHeaders& ResponseHeaders() const { return response_headers_; }
    // The last response header of that name (case-insensitive), if any.
    std::optional<std::string> ResponseHeader(std::string_view name) const;

    // Cancels the transfer; the request ends as a connection error "Request aborted".
    void Abort();

private:
    friend class HttpTransport;

    // Transport side, reached through HttpTransport's protected helpers.
    bool MarkSent(HttpTransport* transport);
    void ClearResponseHeaders() { response_headers_.clear(); }
    bool AddResponseHeader(std::string_view name, std::string_view value);
    bool ReceiveBody(std::string_view bytes);
    bool OpenTempFile();
    void ReportProgress(std::uint64_t received, std::uint64_t expected);
    void CompleteWithStatus(long status);
    void Fail(HttpResult result, std::string error, long status);
    void FailBody(std::string error, int file_error = 0);
    void Finish(HttpResult result, std::string error);
    void DiscardTempFile();

    std::string method_;
    std::string url_;
    HttpHeaders request_headers_;
    std::string body_;
    double timeout_seconds_ = 0;
    std::size_t max_response_bytes_ = kDefaultMaxResponseBytes;
    std::optional<std::filesystem::path> download_path_;

    HttpTransport* transport_ = nullptr;  // set while a transport carries the request
    bool sent_ = false;
    HttpResult result_ = HttpResult::InProgress;
    long status_code_ = 0;
    std::string error_;
    std::string response_body_;
    HttpHeaders response_headers_;
    std::size_t response_header_bytes_ = 0;
    std::uint64_t bytes_received_ = 0;
    std::uint64_t progress_received_ = 0;
    std::uint64_t progress_expected_ = 0;
    bool body_failed_ = false;
    int file_error_ = 0;
    std::filesystem::path temp_path_;
    int temp_fd_ = -1;
};

// Aborts the request when the guard goes away before the request is done: a task that ends
// early (its screen left, its component destroyed) cancels what it was waiting for.
class AbortUnlessDone {
public:
    explicit AbortUnlessDone(std::shared_ptr<HttpRequest> request) : request_(std::move(request)) {}
    ~AbortUnlessDone() {
        if (request_ && !request_->IsDone())
            request_->Abort();
    }
    AbortUnlessDone(const AbortUnlessDone&) = delete;
    AbortUnlessDone& operator=(const AbortUnlessDone&) = delete;

    const std::shared_ptr<HttpRequest>& Request() const { return request_; }

private:
    std::shared_ptr<HttpRequest> request_;
};

}  // namespace engine
