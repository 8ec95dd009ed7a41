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

LoopbackRedirectListener::~LoopbackRedirectListener() {
    Close();
}

bool LoopbackRedirectListener::Listen() {
    Close();
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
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
    if (client_fd_ < 0) {
        client_fd_ = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client_fd_ < 0)
            return std::nullopt;
        buffer_.clear();
    }
    char chunk[1024];
    bool ended = false;  // the browser finished sending (or failed)
    for (;;) {
        ssize_t got = ::recv(client_fd_, chunk, sizeof(chunk), 0);
        if (got > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(got));
            if (buffer_.size() > kMaxRequestBytes) {
                Answer(400, "Request too large.");
                return std::nullopt;
            }
            continue;
        }
        ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    const std::size_t line_end = buffer_.find("\r\n");
    if (line_end == std::string::npos || buffer_.find("\r\n\r\n") == std::string::npos) {
        if (ended)
            CloseClient();
        return std::nullopt;
    }
    // "GET /?code=...&state=... HTTP/1.1"
    const std::string line = buffer_.substr(0, line_end);
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    if (line.rfind("GET ", 0) != 0 || first == last) {
        Answer(400, "Bad request.");
        return std::nullopt;
    }
    const std::string target = line.substr(first + 1, last - first - 1);
    if (target.rfind("/?", 0) != 0) {
        Answer(404, "Not found.");
        return std::nullopt;
    }
    return target.substr(2);
}

void LoopbackRedirectListener::Answer(int status, const std::string& message) {
    if (client_fd_ < 0)
        return;
    const std::string body = "<!doctype html><html><body><p>" + message +
                             "</p><p>You can close this window.</p></body></html>";
    const std::string reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                              "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // A short reply on loopback; the socket goes blocking for the write only, and a browser
    // that left already raises no signal.
    ::fcntl(client_fd_, F_SETFL, 0);
    std::size_t sent = 0;
    while (sent < reply.size()) {
        ssize_t n = ::send(client_fd_, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    CloseClient();
}

void LoopbackRedirectListener::CloseClient() {
    if (client_fd_ >= 0)
        ::close(client_fd_);
    client_fd_ = -1;
    buffer_.clear();
}

void LoopbackRedirectListener::Close() {
    CloseClient();
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    listen_fd_ = -1;
    port_ = 0;
}

}  // namespace engine
