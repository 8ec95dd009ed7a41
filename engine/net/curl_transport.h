// The real transport: one libcurl multi handle driven from the main thread by Poll, without
// threads of our own. TLS certificates are always verified; redirects are followed a few times.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/http_transport.h"

namespace engine {

struct CurlTransportOptions {
    std::string ca_file;  // an extra CA bundle to trust; empty: the system's store
    long max_redirects = 5;
    // Name lookup, connection and TLS handshake must end within this time.
    double connect_timeout_seconds = 15;
    // A transfer that moves fewer than kStallBytesPerSecond on average for this long (whole
    // seconds, rounded up) has stalled and ends as a connection error; this also ends a server
    // that answers nothing, or one byte at a time.
    double stall_seconds = 30;
    static constexpr long kStallBytesPerSecond = 32;
};

// True when the file holds at least one PEM certificate, as an extra CA file must.
bool HoldsPemCertificate(const std::filesystem::path& path);

class CurlTransport : public HttpTransport {
public:
    explicit CurlTransport(CurlTransportOptions options = {});
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void Start(std::shared_ptr<HttpRequest> request) override;
    void Cancel(HttpRequest& request) override;
    void Poll(double max_wait_seconds) override;
    int ActiveCount() const override { return static_cast<int>(transfers_.size()); }

    struct Transfer;

private:
    void Perform();
    void CollectFinished();

    CurlTransportOptions options_;
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::unordered_map<HttpRequest*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
