// Connection handling of the back end: a worker pool whose queue blocks the accepting thread when
// full, and a socket stream with time-outs and a head-size cap in place of the library's own.
#include "backend/bounded_http_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvana::backend {
namespace {

using Clock = std::chrono::steady_clock;

thread_local Connection* current_connection = nullptr;

// Fixed worker threads; enqueue waits while the queue is full, so the accepting thread stops
// accepting and further clients wait in the kernel's backlog.
class BoundedTaskQueue final : public httplib::TaskQueue {
public:
    BoundedTaskQueue(std::size_t threads, std::size_t capacity)
        : capacity_(std::max<std::size_t>(1, capacity)) {
        for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) {
            workers_.emplace_back([this] { Work(); });
        }
    }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [&] { return jobs_.size() < capacity_; });
        jobs_.push_back(std::move(fn));
        ready_.notify_one();
    }

    // Runs what is queued, then joins the workers.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            shutting_down_ = true;
        }
        ready_.notify_all();
        for (auto& worker : workers_)
            worker.join();
        workers_.clear();
    }

private:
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

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable space_;
    std::deque<std::function<void()>> jobs_;
    bool shutting_down_ = false;
    std::vector<std::thread> workers_;
};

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

// The socket of one connection as the library's stream. Reads are buffered. A request head
// must arrive complete within the read time-out, and a whole request within the request
// time-out; bodies are counted too, since the library bounds only those with a length.
class ConnectionStream final : public httplib::Stream, public Connection {
public:
    ConnectionStream(socket_t sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {
        // An answer leaves in several writes (head, then body pieces); with Nagle's algorithm on,
        // each later piece waits for the client's delayed acknowledgement of the first.
        int yes = 1;
        ::setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }

    ~ConnectionStream() override {
        if (!dropped_)
            ::shutdown(sock_, SHUT_RDWR);
        ::close(sock_);
    }

    // Waits for the first byte of the next request, giving up when the server stops.
    bool WaitForRequest(const std::function<bool()>& running) {
        auto deadline = Clock::now() + limits_.keep_alive_timeout;
        while (begin_ == end_) {
            if (!running())
                return false;
            int slice = std::min(MillisecondsUntil(deadline), 50);
            if (PollFor(sock_, POLLIN, slice))
                return true;
            if (Clock::now() >= deadline)
                return false;
        }
        return true;
    }

    void StartRequest() {
        head_done_ = false;
        head_bytes_ = 0;
        terminator_matched_ = 0;
        body_bytes_ = 0;
        head_deadline_ = Clock::now() + limits_.read_timeout;
        request_deadline_ = Clock::now() + limits_.request_timeout;
    }

    bool Dropped() const { return dropped_; }
    bool Refused() const { return refused_; }

    bool is_readable() const override {
        return begin_ != end_ || PollFor(sock_, POLLIN, ReadTimeoutMs());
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
        if (begin_ == end_) {
            if (!PollFor(sock_, POLLIN, ReadTimeoutMs()))
                return -1;
            ssize_t got;
            do {
                got = ::recv(sock_, buffer_, sizeof buffer_, 0);
            } while (got < 0 && errno == EINTR);
            if (got <= 0)
                return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        if (head_done_) {
            body_bytes_ += n;
        } else {
            CountHead(ptr, n);
        }
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (dropped_)
            return -1;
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

private:
    int ReadTimeoutMs() const {
        auto timeout = static_cast<int>(limits_.read_timeout.count());
        return head_done_ ? timeout : std::min(timeout, MillisecondsUntil(head_deadline_));
    }

    int WriteTimeoutMs() const { return static_cast<int>(limits_.write_timeout.count()); }

    bool OverLimit() const {
        // Chunked bodies carry a little framing besides their payload.
        constexpr std::size_t kFraming = 64 * 1024;
        if (!head_done_) {
            return head_bytes_ >= limits_.max_head_bytes || Clock::now() > head_deadline_;
        }
        return body_bytes_ > limits_.max_body_bytes + kFraming || Clock::now() > request_deadline_;
    }

    // Follows the bytes handed to the parser until the blank line that ends the head.
    void CountHead(const char* data, std::size_t n) {
        static constexpr char kTerminator[] = "\r\n\r\n";
        for (std::size_t i = 0; i < n && !head_done_; ++i) {
            ++head_bytes_;
            if (data[i] == kTerminator[terminator_matched_]) {
                if (++terminator_matched_ == 4)
                    head_done_ = true;
            } else {
                terminator_matched_ = data[i] == '\r' ? 1 : 0;
            }
        }
    }

    socket_t sock_;
    const ConnectionLimits& limits_;
    char buffer_[4096];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool head_done_ = false;
    std::size_t head_bytes_ = 0;
    std::size_t terminator_matched_ = 0;
    std::size_t body_bytes_ = 0;
    Clock::time_point head_deadline_{};
    Clock::time_point request_deadline_{};
    bool refused_ = false;
    bool dropped_ = false;
};

class ScopedCurrentConnection {
public:
    explicit ScopedCurrentConnection(Connection* connection) { current_connection = connection; }
    ~ScopedCurrentConnection() { current_connection = nullptr; }
};

}  // namespace

Connection* CurrentConnection() {
    return current_connection;
}

BoundedHttpServer::BoundedHttpServer(const ConnectionLimits& limits) : limits_(limits) {
    new_task_queue = [this] {
        return new BoundedTaskQueue(limits_.worker_threads, limits_.queued_connections);
    };
    set_payload_max_length(limits_.max_body_bytes);
    set_keep_alive_max_count(limits_.keep_alive_requests);
    set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening_socket_ = sock;
    });
}

int BoundedHttpServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // The library listens with a backlog of 5; a second listen() only deepens it.
    if (bound > 0)
        ::listen(listening_socket_, SOMAXCONN);
    return bound;
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    ConnectionStream stream(sock, limits_);
    ScopedCurrentConnection current(&stream);
    // Ranges are answered by the storage handler itself; the library would slice the reply again.
    auto keep_own_ranges = [](httplib::Request& request) { request.ranges.clear(); };
    bool ok = true;
    for (std::size_t served = 0; served < limits_.keep_alive_requests; ++served) {
        if (!stream.WaitForRequest([this] { return is_running(); }))
            break;
        bool last = served + 1 == limits_.keep_alive_requests || !is_running();
        bool closed = false;
        stream.StartRequest();
        ok = process_request(stream, last, closed, keep_own_ranges);
        if (!ok || closed || stream.Dropped() || stream.Refused())
            break;
    }
    return ok;
}

}  // namespace orvana::backend
