// Non-blocking sockets throughout: a request larger than the cap, not a GET or not at "/?" is
// answered with an error page and yields no query.
#include "engine/account/loopback_redirect_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

// Copying is deleted in the header, so one object owns each descriptor and this is the last point
// at which they can be released.
LoopbackRedirectListener::~LoopbackRedirectListener() {
    Close();
}

bool LoopbackRedirectListener::Listen() {
    // A repeated call starts afresh: pending clients, an unanswered redirect and the old port are
    // all dropped first.
    Close();
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below writes the chosen one back into
    // `address`, which is where port_ comes from.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Puts listen_fd_ back to -1, so after a failure Poll() returns nothing instead of working
        // on a half-opened socket.
        Close();
        return false;
    }
    port_ = ntohs(address.sin_port);
    return true;
}

std::string LoopbackRedirectListener::RedirectUri() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::optional<std::string> LoopbackRedirectListener::Poll() {
    if (listen_fd_ < 0)
        return std::nullopt;
    for (;;) {
        // Drains the whole queue of waiting connections. The listening socket is non-blocking, so
        // an empty queue returns a negative value and ends the loop rather than stalling the
        // frame.
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        // New clients are appended, so the front is the oldest. With 8 unfinished connections, a
        // ninth closes the first and takes a place at the end.
        if (clients_.size() >= kMaxClients) {
            ::close(clients_.front().fd);
            clients_.erase(clients_.begin());
        }
        clients_.push_back({fd, {}});
    }
    // The index advances only when the client stays; after an erase the next client has moved into
    // slot i.
    for (std::size_t i = 0; i < clients_.size();) {
        bool done = false;
        std::optional<std::string> query = Read(clients_[i], done);
        if (query) {
            // The descriptor leaves clients_ still open and passes to taken_fd_, which has room
            // for one, so Answer() has to come before another redirect is taken. Clients further
            // along keep their data for the next Poll().
            taken_fd_ = clients_[i].fd;
            clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
            return query;
        }
        if (done) {
            ::close(clients_[i].fd);
            clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// Gathers input across calls: the client's buffer survives between polls, so a request may arrive
// in pieces. Returning none with `done` false means more is expected.
std::optional<std::string> LoopbackRedirectListener::Read(Client& client, bool& done) {
    char chunk[1024];
    bool ended = false;  // the client finished sending (or failed)
    for (;;) {
        ssize_t got = ::recv(client.fd, chunk, sizeof(chunk), 0);
        if (got > 0) {
            client.buffer.append(chunk, static_cast<std::size_t>(got));
            // Checked after each chunk, so a buffer never grows past 8192 + 1024 bytes before the
            // client is refused.
            if (client.buffer.size() > kMaxRequestBytes) {
                Reply(client.fd, 400, "Request too large.");
                done = true;
                return std::nullopt;
            }
            continue;
        }
        // Zero means the peer closed its side, while EAGAIN or EWOULDBLOCK means that nothing more
        // is there yet and the client stays.
        ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    const std::size_t line_end = client.buffer.find("\r\n");
    // The request line is judged only once the blank line ending the headers is in. A client that
    // ended before that is dropped without a reply.
    if (line_end == std::string::npos || client.buffer.find("\r\n\r\n") == std::string::npos) {
        done = ended;
        return std::nullopt;
    }
    // "GET /?code=...&state=... HTTP/1.1"
    const std::string line = client.buffer.substr(0, line_end);
    // The target lies between the first and last space. In "GET /?code=a HTTP/1.1" these are at 3
    // and 12, giving the 8 characters "/?code=a".
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    done = true;
    // Equal positions mean a single space, so the line has no separate target and version.
    if (line.rfind("GET ", 0) != 0 || first == last) {
        Reply(client.fd, 400, "Bad request.");
        return std::nullopt;
    }
    const std::string target = line.substr(first + 1, last - first - 1);
    if (target.rfind("/?", 0) != 0) {
        Reply(client.fd, 404, "Not found.");
        return std::nullopt;
    }
    // A bare "/?" yields an empty string, which still counts as a query, so Poll() takes it as a
    // redirect.
    return target.substr(2);
}

void LoopbackRedirectListener::Answer(int status, const std::string& message) {
    // Also makes a second Answer() for the same redirect do nothing.
    if (taken_fd_ < 0)
        return;
    Reply(taken_fd_, status, message);
    ::close(taken_fd_);
    taken_fd_ = -1;
}

void LoopbackRedirectListener::Reply(int fd, int status, const std::string& message) {
    const std::string body = "<!doctype html><html><body><p>" + message +
                             "</p><p>You can close this window.</p></body></html>";
    const std::string reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                              "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // A short reply on loopback, written without waiting: a client that does not read it loses
    // it, and one that left already raises no signal.
    std::size_t sent = 0;
    while (sent < reply.size()) {
        ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        // An interrupted send wrote nothing, so the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
}

void LoopbackRedirectListener::Close() {
    for (const Client& client : clients_)
        ::close(client.fd);
    clients_.clear();
    if (taken_fd_ >= 0)
        ::close(taken_fd_);
    // Descriptors are reset to -1 so that closing twice, as an explicit Close() followed by the
    // destructor does, never closes a number the system has since reused.
    taken_fd_ = -1;
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    listen_fd_ = -1;
    port_ = 0;
}

}  // namespace engine
