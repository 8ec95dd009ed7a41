// The one-shot listener of an installed application's sign-in (RFC 8252): a socket on
// 127.0.0.1 at a free port that takes the browser's redirect, answers it with a short page and
// hands its query to the caller. Polled once per frame; never blocks.
#pragma once

#include <optional>
#include <string>

namespace engine {

class LoopbackRedirectListener {
public:
    // Requests longer than this are answered 400 and dropped.
    static constexpr std::size_t kMaxRequestBytes = 8192;

    LoopbackRedirectListener() = default;
    ~LoopbackRedirectListener();
    LoopbackRedirectListener(const LoopbackRedirectListener&) = delete;
    LoopbackRedirectListener& operator=(const LoopbackRedirectListener&) = delete;

    // Opens the socket; false when it cannot.
    bool Listen();
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    std::string RedirectUri() const;

    // Takes one redirect if one has arrived: the query of its request line (without "?"). Other
    // requests (a favicon, a malformed line) are answered 404 and ignored.
    std::optional<std::string> Poll();
    // Answers the redirect taken by Poll() with a page saying `message`, then closes.
    void Answer(int status, const std::string& message);
    void Close();

private:
    void CloseClient();

    int listen_fd_ = -1;
    int client_fd_ = -1;
    int port_ = 0;
    std::string buffer_;
};

}  // namespace engine
