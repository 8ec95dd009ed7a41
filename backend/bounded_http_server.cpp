// Connection handling of the back end: a worker pool whose queue blocks the accepting thread when
// full, a watcher thread that holds connections between requests and reads heads as they
// arrive, and a socket stream with time-outs and size caps in place of the library's own.
#include "backend/bounded_http_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "backend/text_codec.h"

namespace orvana::backend {

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kReceiveBytes = 16 * 1024;

int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
}

bool PollFor(int sock, short events, int timeout_ms) {
    pollfd fd{sock, events, 0};
    int ready;
    do {
        ready = ::poll(&fd, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void AddressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host,
                      service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

enum class HeadState {
    Waiting,   // part of the head (or nothing) has arrived
    Ready,     // the whole head is buffered
    TooLarge,  // over the head cap without its end
    Closed,    // the client left, or the head took longer than the read time-out
};

// The socket of one connection as the library's stream. Reads are buffered; each request head
// is buffered whole before the library parses it, which lets the head be checked (framing,
// Range) and lets a connection wait for its head without a worker. A whole request must arrive
// within the request time-out; bodies are counted too, since the library bounds only those
// with a length.
class ConnectionStream final : public httplib::Stream, public Connection {
public:
    ConnectionStream(socket_t sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {
        // An answer leaves in several writes (head, then body pieces); with Nagle's algorithm on,
        // each later piece waits for the client's delayed acknowledgement of the first.
        int yes = 1;
        ::setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // A blocking send or sendfile gives up once the client has taken nothing for this long.
        auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(limits_.write_timeout);
        timeval send_timeout{static_cast<time_t>(timeout.count() / 1000000),
                             static_cast<suseconds_t>(timeout.count() % 1000000)};
        ::setsockopt(sock_, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
        last_request_ = Clock::now();
        idle_deadline_ = last_request_ + limits_.keep_alive_timeout;
    }

    ~ConnectionStream() override {
        if (!dropped_)
            ::shutdown(sock_, SHUT_RDWR);
        ::close(sock_);
    }

    // Reads what has arrived, without waiting, until the next request head is whole.
    HeadState ReadHead() {
        while (!head_ready_) {
            if (FindHeadEnd()) {
                if (head_end_ - begin_ > limits_.max_head_bytes)
                    return HeadState::TooLarge;
                PrepareHead();
                head_ready_ = true;
                last_request_ = Clock::now();
                break;
            }
            if (in_.size() - begin_ >= limits_.max_head_bytes)
                return HeadState::TooLarge;
            ssize_t got = Receive(MSG_DONTWAIT);
            if (got == 0)
                return HeadState::Closed;
            if (got < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    return HeadState::Closed;
                if (head_started_ && Clock::now() >= head_deadline_)
                    return HeadState::Closed;
                return HeadState::Waiting;
            }
            if (!head_started_)
                StartHead();
        }
        return HeadState::Ready;
    }

    // When the connection was accepted or its last request head arrived: the waiting connections
    // beyond the idle limit that are closed first are those least recently used. Stamped before
    // the answer is written, so a client that connects again after an answer is always newer.
    Clock::time_point LastRequest() const { return last_request_; }

    // When a connection waiting for its head gives up: the read time-out once the head has
    // begun, the keep-alive time-out before.
    Clock::time_point WaitDeadline() const {
        return head_started_ ? head_deadline_ : idle_deadline_;
    }

    // The status that refuses the ready head's framing (0: none): a Content-Length that is not
    // a number, or several that disagree (400), or one above the body cap (413).
    int HeadRefusal() const { return head_refusal_; }

    // Answers a refusal and ends the connection.
    void Refuse(int status, std::string_view reason) {
        std::string answer = fmt::format(
            "HTTP/1.1 {} {}\r\nContent-Type: text/plain\r\nContent-Length: {}\r\n"
            "Connection: close\r\n\r\n{}",
            status, reason, reason.size(), reason);
        std::size_t sent = 0;
        while (sent < answer.size()) {
            ssize_t n = write(answer.data() + sent, answer.size() - sent);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    // Counts a request as served; returns how many have been.
    std::size_t CountServed() { return ++served_; }

    // Whether the connection can carry another request: the library read all of this one's
    // head, and it was neither dropped nor cut off.
    bool Reusable() const { return !dropped_ && !refused_ && head_left_ == 0; }

    // Forgets the answered request; bytes already received start the next head.
    void NextRequest() {
        in_.erase(0, begin_);
        begin_ = 0;
        head_end_ = 0;
        scanned_ = 0;
        head_ready_ = false;
        head_left_ = 0;
        head_refusal_ = 0;
        unframed_ = false;
        body_bytes_ = 0;
        range_.reset();
        head_started_ = false;
        idle_deadline_ = Clock::now() + limits_.keep_alive_timeout;
        if (!in_.empty())
            StartHead();
    }

    bool Dropped() const { return dropped_; }
    bool BodyTooLarge() const { return body_too_large_; }

    bool is_readable() const override {
        return begin_ < in_.size() || PollFor(sock_, POLLIN, ReadTimeoutMs());
    }

    bool is_writable() const override {
        return !dropped_ && PollFor(sock_, POLLOUT, WriteTimeoutMs());
    }

    ssize_t read(char* ptr, std::size_t size) override {
        if (dropped_)
            return -1;
        if (OverLimit()) {
            refused_ = true;
            return -1;
        }
        if (head_left_ == 0 && unframed_)
            return 0;
        if (begin_ == in_.size()) {
            in_.clear();
            begin_ = 0;
            head_end_ = 0;
            scanned_ = 0;
            if (!PollFor(sock_, POLLIN, ReadTimeoutMs()))
                return -1;
            ssize_t got = Receive(0);
            if (got <= 0)
                return got;
        }
        std::size_t n = std::min(size, in_.size() - begin_);
        std::memcpy(ptr, in_.data() + begin_, n);
        begin_ += n;
        std::size_t head_part = std::min(n, head_left_);
        head_left_ -= head_part;
        body_bytes_ += n - head_part;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (dropped_)
            return -1;
        if (sent_ahead_ > 0) {
            std::size_t n = std::min(size, sent_ahead_);
            sent_ahead_ -= n;
            return static_cast<ssize_t>(n);
        }
        if (!PollFor(sock_, POLLOUT, WriteTimeoutMs()))
            return -1;
        ssize_t sent;
        do {
            sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            AddressOf(address, length, ip, port);
        }
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            AddressOf(address, length, ip, port);
        }
    }

    socket_t socket() const override { return sock_; }

    void Drop() override {
        if (dropped_)
            return;
        dropped_ = true;
        linger reset{1, 0};  // close() then sends a reset instead of an orderly end
        ::setsockopt(sock_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }

    bool PeerClosed() const override {
        if (dropped_)
            return true;
        char byte;
        ssize_t got = ::recv(sock_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }

    const std::optional<std::string>& RangeHeader() const override { return range_; }

    std::size_t SendFile(int fd, std::uint64_t offset, std::size_t count) override {
        // Pieces small enough that a stopping server is not kept waiting long.
        constexpr std::size_t kMostAtOnce = 4 << 20;
        if (dropped_ || !PollFor(sock_, POLLOUT, WriteTimeoutMs()))
            return 0;
        auto position = static_cast<off_t>(offset);
        ssize_t sent;
        do {
            sent = ::sendfile(sock_, fd, &position, std::min(count, kMostAtOnce));
        } while (sent < 0 && errno == EINTR);
        if (sent <= 0)
            return 0;
        sent_ahead_ += static_cast<std::size_t>(sent);
        return static_cast<std::size_t>(sent);
    }

private:
    int ReadTimeoutMs() const { return static_cast<int>(limits_.read_timeout.count()); }
    int WriteTimeoutMs() const { return static_cast<int>(limits_.write_timeout.count()); }

    // Appends what one recv() gives; its result.
    ssize_t Receive(int flags) {
        std::size_t old_size = in_.size();
        in_.resize(old_size + kReceiveBytes);
        ssize_t got;
        do {
            got = ::recv(sock_, in_.data() + old_size, kReceiveBytes, flags);
        } while (got < 0 && errno == EINTR);
        int error = errno;
        in_.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        errno = error;
        return got;
    }

    void StartHead() {
        head_started_ = true;
        head_deadline_ = Clock::now() + limits_.read_timeout;
        request_deadline_ = Clock::now() + limits_.request_timeout;
    }

    bool FindHeadEnd() {
        constexpr std::string_view kEnd = "\r\n\r\n";
        std::size_t from = std::max(begin_, scanned_ >= 3 ? scanned_ - 3 : 0);
        std::size_t at = std::string_view(in_).find(kEnd, from);
        scanned_ = in_.size();
        if (at == std::string_view::npos)
            return false;
        head_end_ = at + kEnd.size();
        return true;
    }

    // Takes the Range header out of the head, for the handler alone, and checks the body's
    // framing the library would read wrongly: it reads "-5" as a huge length and waits for it.
    void PrepareHead() {
        std::string_view head(in_.data() + begin_, head_end_ - begin_);
        std::string kept;
        kept.reserve(head.size());
        std::optional<std::uint64_t> length;
        bool bad_length = false;
        bool framed = false;
        std::size_t line_start = 0;
        for (bool first = true;; first = false) {
            std::size_t line_end = head.find("\r\n", line_start);
            std::string_view line = head.substr(line_start, line_end - line_start);
            line_start = line_end + 2;
            if (line.empty()) {
                kept += "\r\n";
                break;
            }
            std::size_t colon = line.find(':');
            std::string_view name = line.substr(0, colon);
            std::string_view value = colon == std::string_view::npos
                                         ? std::string_view()
                                         : TrimBlanks(line.substr(colon + 1));
            if (!first && colon != std::string_view::npos && SameLetters(name, "range")) {
                range_ = range_ ? *range_ + ", " + std::string(value) : std::string(value);
                continue;
            }
            if (!first && colon != std::string_view::npos &&
                SameLetters(name, "transfer-encoding")) {
                framed = true;
            }
            if (!first && colon != std::string_view::npos && SameLetters(name, "content-length")) {
                std::uint64_t number = 0;
                auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), number);
                bool digits = !value.empty() && end == value.data() + value.size() &&
                              std::all_of(value.begin(), value.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
                if (!digits) {
                    bad_length = true;
                } else if (error == std::errc::result_out_of_range) {
                    number = UINT64_MAX;
                } else if (length && *length != number) {
                    bad_length = true;
                }
                length = number;
            }
            kept.append(line);
            kept += "\r\n";
        }
        // Without a length or chunks the body is empty; the library would read until the
        // client closes the connection.
        unframed_ = !framed && !length;
        if (bad_length) {
            head_refusal_ = 400;
        } else if (length && *length > limits_.max_body_bytes) {
            head_refusal_ = 413;
        }
        in_.replace(begin_, head_end_ - begin_, kept);
        head_end_ = begin_ + kept.size();
        scanned_ = head_end_;
        head_left_ = kept.size();
    }

    bool OverLimit() {
        // Chunked bodies carry a little framing besides their payload.
        constexpr std::size_t kFraming = 64 * 1024;
        if (body_bytes_ > limits_.max_body_bytes + kFraming) {
            body_too_large_ = true;
            return true;
        }
        return Clock::now() > request_deadline_;
    }

    socket_t sock_;
    const ConnectionLimits& limits_;
    std::string in_;  // received bytes; those from begin_ on are not handed out yet
    std::size_t begin_ = 0;
    std::size_t scanned_ = 0;   // the head's end was looked for up to here
    std::size_t head_end_ = 0;  // just past the head, once head_ready_
    bool head_ready_ = false;
    bool head_started_ = false;
    std::size_t head_left_ = 0;  // head bytes the library has not read yet
    int head_refusal_ = 0;
    bool unframed_ = false;  // the head has neither Content-Length nor Transfer-Encoding
    std::optional<std::string> range_;
    std::size_t body_bytes_ = 0;
    std::size_t served_ = 0;
    Clock::time_point idle_deadline_{};
    Clock::time_point head_deadline_{};
    Clock::time_point last_request_{};
    Clock::time_point request_deadline_{};
    std::size_t sent_ahead_ = 0;  // bytes SendFile sent that the library has yet to write
    bool body_too_large_ = false;
    bool refused_ = false;
    bool dropped_ = false;
};

// Fixed worker threads, and one watcher thread for connections that wait for a request head.
// enqueue() waits while the queue is full, so the accepting thread stops accepting and
// further clients wait in the kernel's backlog; the watcher hands over ready connections
// without waiting (there are at most max_idle_connections of them).
class ConnectionPool final : public httplib::TaskQueue {
public:
    using Serve = std::function<void(std::unique_ptr<ConnectionStream>)>;

    ConnectionPool(const ConnectionLimits& limits, Serve serve)
        : limits_(limits),
          serve_(std::move(serve)),
          capacity_(std::max<std::size_t>(1, limits.queued_connections)),
          wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        for (std::size_t i = 0; i < std::max<std::size_t>(1, limits.worker_threads); ++i) {
            workers_.emplace_back([this] { Work(); });
        }
        watcher_ = std::thread([this] { Watch(); });
    }

    ~ConnectionPool() override {
        if (watcher_.joinable() || !workers_.empty())
            shutdown();
        ::close(wake_);
    }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [&] { return jobs_.size() < capacity_; });
        jobs_.push_back(std::move(fn));
        ready_.notify_one();
    }

    // Closes the waiting connections, runs what is queued, then joins the workers.
    void shutdown() override {
        stopping_ = true;
        Wake();
        if (watcher_.joinable())
            watcher_.join();
        {
            std::lock_guard lock(mutex_);
            shutting_down_ = true;
        }
        ready_.notify_all();
        for (auto& worker : workers_)
            worker.join();
        workers_.clear();
    }

    bool Stopping() const { return stopping_; }

    // Gives a connection to the watcher until its next head has arrived whole.
    void Park(std::unique_ptr<ConnectionStream> stream) {
        {
            std::lock_guard lock(park_mutex_);
            if (!watching_)
                return;  // stopping: the connection closes here
            arriving_.push_back(std::move(stream));
        }
        Wake();
    }

private:
    void Wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    }

    void Post(std::unique_ptr<ConnectionStream> stream) {
        auto holder = std::make_shared<std::unique_ptr<ConnectionStream>>(std::move(stream));
        std::lock_guard lock(mutex_);
        jobs_.push_back([this, holder] { serve_(std::move(*holder)); });
        ready_.notify_one();
    }

    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !jobs_.empty() || shutting_down_; });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            space_.notify_one();
            job();
        }
    }

    void Watch() {
        std::vector<std::unique_ptr<ConnectionStream>> waiting;  // least recently used first
        std::vector<pollfd> fds;
        while (!stopping_) {
            {
                std::lock_guard lock(park_mutex_);
                for (auto& stream : arriving_) {
                    auto place =
                        std::upper_bound(waiting.begin(), waiting.end(), stream->LastRequest(),
                                         [](Clock::time_point when, const auto& other) {
                                             return when < other->LastRequest();
                                         });
                    waiting.insert(place, std::move(stream));
                }
                arriving_.clear();
            }
            if (waiting.size() > limits_.max_idle_connections) {
                auto excess =
                    static_cast<std::ptrdiff_t>(waiting.size() - limits_.max_idle_connections);
                waiting.erase(waiting.begin(), waiting.begin() + excess);
            }
            auto now = Clock::now();
            std::erase_if(waiting,
                          [&](const auto& stream) { return stream->WaitDeadline() <= now; });

            auto next = now + std::chrono::seconds(1);
            fds.assign(1, pollfd{wake_, POLLIN, 0});
            for (const auto& stream : waiting) {
                fds.push_back(pollfd{stream->socket(), POLLIN, 0});
                next = std::min(next, stream->WaitDeadline());
            }
            int timeout = std::max(1, MillisecondsUntil(next));
            if (::poll(fds.data(), fds.size(), timeout) <= 0)
                continue;
            if (fds[0].revents) {
                std::uint64_t count;
                [[maybe_unused]] auto got = ::read(wake_, &count, sizeof count);
            }
            for (std::size_t i = 0; i < waiting.size(); ++i) {
                if (!fds[i + 1].revents)
                    continue;
                switch (waiting[i]->ReadHead()) {
                    case HeadState::Waiting:
                        break;
                    case HeadState::Closed:
                        waiting[i].reset();
                        break;
                    case HeadState::Ready:
                    case HeadState::TooLarge:
                        Post(std::move(waiting[i]));
                        break;
                }
            }
            std::erase(waiting, nullptr);
        }
        std::lock_guard lock(park_mutex_);
        watching_ = false;
        arriving_.clear();
    }

    const ConnectionLimits& limits_;
    Serve serve_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable space_;
    std::deque<std::function<void()>> jobs_;
    bool shutting_down_ = false;
    std::vector<std::thread> workers_;

    int wake_;
    std::atomic<bool> stopping_{false};
    std::mutex park_mutex_;
    bool watching_ = true;
    std::vector<std::unique_ptr<ConnectionStream>> arriving_;
    std::thread watcher_;
};

namespace {

thread_local ConnectionStream* current_stream = nullptr;

class ScopedCurrentConnection {
public:
    explicit ScopedCurrentConnection(ConnectionStream* stream) { current_stream = stream; }
    ~ScopedCurrentConnection() { current_stream = nullptr; }
};

}  // namespace

std::size_t DefaultWorkerThreads() {
    constexpr std::size_t kFloor = 16;
    constexpr std::size_t kCeiling = 256;
    return std::clamp<std::size_t>(2 * std::thread::hardware_concurrency(), kFloor, kCeiling);
}

Connection* CurrentConnection() {
    return current_stream;
}

BoundedHttpServer::BoundedHttpServer(const ConnectionLimits& limits) : limits_(limits) {
    new_task_queue = [this] {
        pool_ = new ConnectionPool(limits_, [this](std::unique_ptr<ConnectionStream> stream) {
            Serve(std::move(stream));
        });
        return pool_;
    };
    set_payload_max_length(limits_.max_body_bytes);
    set_keep_alive_max_count(limits_.keep_alive_requests);
    set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening_socket_ = sock;
    });
    // The library answers a chunked body cut off at the cap as a bad request.
    set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        if (!current_stream || !current_stream->BodyTooLarge())
            return HandlerResponse::Unhandled;
        response.status = 413;
        response.set_content("Payload Too Large", "text/plain");
        return HandlerResponse::Handled;
    }));
}

int BoundedHttpServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // The library listens with a backlog of 5; a second listen() only deepens it.
    if (bound > 0)
        ::listen(listening_socket_, SOMAXCONN);
    return bound;
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    Serve(std::make_unique<ConnectionStream>(sock, limits_));
    return true;
}

void BoundedHttpServer::Serve(std::unique_ptr<ConnectionStream> stream) {
    while (!pool_->Stopping()) {
        switch (stream->ReadHead()) {
            case HeadState::Waiting:
                pool_->Park(std::move(stream));
                return;
            case HeadState::Closed:
                return;
            case HeadState::TooLarge:
                stream->Refuse(431, "Request Header Fields Too Large");
                return;
            case HeadState::Ready:
                break;
        }
        if (int status = stream->HeadRefusal()) {
            stream->Refuse(status, status == 413 ? "Payload Too Large" : "Bad Request");
            return;
        }
        bool last = stream->CountServed() >= limits_.keep_alive_requests || pool_->Stopping();
        bool closed = false;
        bool ok;
        {
            ScopedCurrentConnection current(stream.get());
            ok = process_request(*stream, last, closed, {});
        }
        if (!ok || closed || last || !stream->Reusable())
            return;
        stream->NextRequest();
    }
}

}  // namespace orvana::backend
