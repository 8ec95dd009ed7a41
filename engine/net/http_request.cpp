// Bodies and headers are size-capped as they arrive; a download goes to a temporary sibling
// file renamed into place only when the transfer succeeds.
#include "engine/net/http_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/net/http_transport.h"
#include "engine/storage/file_io.h"

namespace engine {
namespace {

// Response headers are kept in memory; a server sending endless headers must not exhaust it.
constexpr std::size_t kMaxResponseHeaderBytes = std::size_t(1) << 20;

// The casts are needed because std::tolower is undefined for negative char values; the size test
// keeps std::equal from reading past the end of b.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasLineBreakOrNul(std::string_view text) {
    // The length 3 is spelled out because the set contains a NUL, where a plain literal would end.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::optional<std::string> FindLast(const HttpHeaders& headers, std::string_view name) {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        if (EqualsIgnoreCase(it->first, name))
            return it->second;
    }
    return std::nullopt;
}

// Call it right after the failed system call, before another one changes errno.
std::string SystemError(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::string_view ToString(HttpResult result) {
    switch (result) {
        case HttpResult::InProgress:
            return "InProgress";
        case HttpResult::Success:
            return "Success";
        case HttpResult::ConnectionError:
            return "ConnectionError";
        case HttpResult::ProtocolError:
            return "ProtocolError";
        case HttpResult::DataProcessingError:
            return "DataProcessingError";
    }
    return "Unknown";
}

std::ostream& operator<<(std::ostream& out, HttpResult result) {
    return out << ToString(result);
}

HttpRequest::HttpRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

HttpRequest::~HttpRequest() {
    DiscardTempFile();
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::make_shared<HttpRequest>("GET", std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body,
                                               std::string_view content_type) {
    auto request = std::make_shared<HttpRequest>("POST", std::move(url));
    request->SetBody(std::move(body));
    if (!content_type.empty())
        request->SetHeader("Content-Type", content_type);
    return request;
}

bool HttpRequest::SetHeader(std::string_view name, std::string_view value) {
    // A colon is refused in the name only, where it would end the name; a value may hold one.
    if (name.empty() || HasLineBreakOrNul(name) || HasLineBreakOrNul(value) ||
        name.find(':') != std::string_view::npos) {
        Log::Warning("HTTP header \"" + std::string(name.substr(0, 64)) +
                     "\" refused: its name or value holds a line break, NUL or colon");
        return false;
    }
    for (auto& [existing, existing_value] : request_headers_) {
        // The entry keeps its place and its first spelling: setting "accept" after "Accept"
        // changes only the value.
        if (EqualsIgnoreCase(existing, name)) {
            existing_value = value;
            return true;
        }
    }
    request_headers_.emplace_back(name, value);
    return true;
}

std::optional<std::string> HttpRequest::RequestHeader(std::string_view name) const {
    return FindLast(request_headers_, name);
}

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
    return FindLast(response_headers_, name);
}

double HttpRequest::Progress() const {
    if (IsDone())
        return 1.0;
    // An expected size of 0 means unknown and must not be divided by.
    if (progress_expected_ == 0)
        return 0.0;
    // 50 of 200 bytes give 0.25; 200 of 200 give 0.999 until the request is done.
    double fraction = double(progress_received_) / double(progress_expected_);
    // Reaching 1 means "done" to callers that poll the fraction, so a running transfer stays below.
    return std::clamp(fraction, 0.0, 0.999);
}

void HttpRequest::Abort() {
    if (IsDone())
        return;
    if (transport_) {
        transport_->Cancel(*this);
    }
    // Still not done when no transport carried the request, or when Cancel did not find it.
    if (!IsDone())
        Finish(HttpResult::ConnectionError, "Request aborted");
}

bool HttpRequest::MarkSent(HttpTransport* transport) {
    // A request aborted before it was sent is refused too.
    if (sent_ || IsDone()) {
        Log::Warning("HTTP: a request can be sent only once: " + method_ + " " + url_);
        return false;
    }
    sent_ = true;
    transport_ = transport;
    return true;
}

bool HttpRequest::AddResponseHeader(std::string_view name, std::string_view value) {
    // ClearResponseHeaders does not reset this count, so the limit covers all replies to one
    // request together.
    response_header_bytes_ += name.size() + value.size();
    if (response_header_bytes_ > kMaxResponseHeaderBytes) {
        FailBody("Response headers larger than " + std::to_string(kMaxResponseHeaderBytes) +
                 " bytes");
        return false;
    }
    response_headers_.emplace_back(name, value);
    return true;
}

bool HttpRequest::OpenTempFile() {
    std::error_code error;
    if (download_path_->has_parent_path()) {
        std::filesystem::create_directories(download_path_->parent_path(), error);
    }
    temp_path_ = TemporarySiblingPath(*download_path_, "part");
    temp_fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (temp_fd_ >= 0)
        return true;
    const int error_number = errno;
    temp_path_.clear();
    FailBody(SystemError("Cannot create " + download_path_->string()), error_number);
    return false;
}

bool HttpRequest::ReceiveBody(std::string_view bytes) {
    if (body_failed_ || IsDone())
        return false;
    if (bytes.size() > max_response_bytes_ ||
        bytes_received_ > max_response_bytes_ - bytes.size()) {
        FailBody("Response larger than " + std::to_string(max_response_bytes_) + " bytes");
        return false;
    }
    if (!download_path_) {
        response_body_.append(bytes);
        bytes_received_ += bytes.size();
        return true;
    }
    if (temp_fd_ < 0 && !OpenTempFile())
        return false;
    if (!WriteAll(temp_fd_, bytes)) {
        const int error_number = errno;
        FailBody(SystemError("Cannot write " + download_path_->string()), error_number);
        return false;
    }
    bytes_received_ += bytes.size();
    return true;
}

void HttpRequest::ReportProgress(std::uint64_t received, std::uint64_t expected) {
    progress_received_ = received;
    progress_expected_ = expected;
}

void HttpRequest::CompleteWithStatus(long status) {
    if (IsDone())
        return;
    status_code_ = status;
    if (!body_failed_ && status >= 400) {
        Finish(HttpResult::ProtocolError, "HTTP error " + std::to_string(status));
        return;
    }
    // An empty body still produces an (empty) file.
    if (!body_failed_ && download_path_ && temp_fd_ < 0)
        OpenTempFile();
    if (body_failed_) {
        Finish(HttpResult::DataProcessingError, error_);
        return;
    }
    if (download_path_) {
        // A download is a copy of a server file, checked before use (an archive must open, media
        // are compared with the server's checksum or decoded). It is renamed into place whole, so
        // a crash of the program never leaves it torn; it is not flushed to the disk first, which
        // cost more than the transfer itself (see docs/benchmarks.md).
        bool closed = ::close(temp_fd_) == 0;
        temp_fd_ = -1;
        if (!closed || ::rename(temp_path_.c_str(), download_path_->c_str()) != 0) {
            file_error_ = errno;
            Finish(HttpResult::DataProcessingError,
                   SystemError("Cannot store " + download_path_->string()));
            return;
        }
        temp_path_.clear();
    }
    Finish(HttpResult::Success, "");
}

void HttpRequest::Fail(HttpResult result, std::string error, long status) {
    if (IsDone())
        return;
    status_code_ = status;
    // A transport may stop just because ReceiveBody refused bytes, so the noted cause replaces the
    // error it passes.
    if (body_failed_) {
        Finish(HttpResult::DataProcessingError, error_);
        return;
    }
    Finish(result, std::move(error));
}

void HttpRequest::FailBody(std::string error, int file_error) {
    if (body_failed_)
        return;
    body_failed_ = true;
    error_ = std::move(error);
    file_error_ = file_error;
}

void HttpRequest::Finish(HttpResult result, std::string error) {
    if (IsDone())
        return;
    DiscardTempFile();
    transport_ = nullptr;
    result_ = result;
    error_ = std::move(error);
}

// Runs from Finish and again from the destructor; resetting both fields makes the second run do
// nothing.
void HttpRequest::DiscardTempFile() {
    if (temp_fd_ >= 0) {
        ::close(temp_fd_);
        temp_fd_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}

}  // namespace engine
