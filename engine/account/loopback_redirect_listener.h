// The listener of an installed application's sign-in (RFC 8252): a socket on 127.0.0.1 at a free
// port that takes the browser's redirect, answers it with a short page and hands its query to
// the caller. Any local program can connect, so several connections are read side by side and
// one that never finishes its request holds nobody up. Polled once per frame; never blocks.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

class LoopbackRedirectListener {
public:
    // Requests longer than this are answered 400 and dropped.
    static constexpr std::size_t kMaxRequestBytes = 8192;
    // Connections read at once; a newer one closes the oldest unfinished one.
    static constexpr std::size_t kMaxClients = 8;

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
    // Answers the redirect taken by Poll() with a page saying `message`, then closes that
    // connection; the listener goes on taking others until Close().
    void Answer(int status, const std::string& message);
    void Close();

private:
    struct Client {
        int fd = -1;
        std::string buffer;
    };
    // Reads what the client sent; the query of a complete redirect, else none (and `done` when
    // the client is finished with: answered or gone).
    std::optional<std::string> Read(Client& client, bool& done);
    static void Reply(int fd, int status, const std::string& message);

    int listen_fd_ = -1;
    int port_ = 0;
    std::vector<Client> clients_;
    int taken_fd_ = -1;  // the connection whose redirect Poll() handed out
};

}  // namespace engine
