// The back end's HTTP server. Event loops, each with its own epoll set and listening socket,
// accept connections, read every request whole (head and body) as its bytes arrive and answer it
// on the spot, so a connection is served by the thread that accepted it; answers that wait on
// purpose (long polls, paced answers) go to a pool of worker threads. Every connection has read,
// request, write and keep-alive time-outs and caps on the sizes of heads and bodies. Routing,
// request parsing and response writing are cpp-httplib's.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvana::backend {

// Workers for answers that wait: twice the cores, and at least 16, so that a few long polls and
// paced downloads never hold up one another.
std::size_t DefaultWorkerThreads();
// Event loops: one per core, at most 16.
std::size_t DefaultEventLoops();

struct ConnectionLimits {
    std::size_t event_loops = DefaultEventLoops();
    std::size_t worker_threads = DefaultWorkerThreads();
    std::size_t queued_connections = 64;  // requests waiting for a worker
    std::size_t max_connections = 1024;   // open at once; more wait in the listen backlog
    std::size_t max_head_bytes = 64 * 1024;
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    std::chrono::milliseconds read_timeout{10000};     // also bounds the time to send a whole head
    std::chrono::milliseconds request_timeout{60000};  // bounds the time to send head and body
    std::chrono::milliseconds write_timeout{10000};
    std::chrono::milliseconds keep_alive_timeout{5000};
    std::size_t keep_alive_requests = 100;
    // Connections waiting for their next request, or for the rest of one; beyond it the longest
    // waiting is closed.
    std::size_t max_idle_connections = 256;
};

// The connection whose request the calling thread answers, for handlers that act on the socket
// itself: dropping it without an answer, or noticing that the client has gone away.
class Connection {
public:
    virtual ~Connection() = default;
    // Resets the connection; nothing more is sent on it.
    virtual void Drop() = 0;
    virtual bool PeerClosed() const = 0;
    // The request's Range header as sent (repeats joined with ", "), which the HTTP library
    // never sees: it would refuse a malformed one that HTTP says to ignore.
    virtual const std::optional<std::string>& RangeHeader() const = 0;
    // Every header kept from the library (Range, Expect), lower-case names in the order sent.
    virtual const std::vector<std::pair<std::string, std::string>>& HeldHeaders() const = 0;
    // Sends up to count bytes of a file from offset straight from the page cache (sendfile);
    // returns how many are on their way, 0 when none could be within the write time-out. The
    // answer's next writes of as many bytes are then counted as sent without sending anything:
    // a content provider hands them to its sink so that the library keeps its count of the body.
    // keep_open holds fd open until the bytes have left (an event loop sends them later).
    virtual std::size_t SendFile(int fd, std::uint64_t offset, std::size_t count,
                                 std::shared_ptr<const void> keep_open) = 0;
};

// The connection of the calling thread's request; null outside a request handler.
Connection* CurrentConnection();

class ConnectionStream;
class EventLoop;
class WaitingAnswers;

class BoundedHttpServer : public httplib::Server {
public:
    // Whether a request's answer may wait on purpose (a long poll, a paced answer): those are
    // answered by a worker, so that they hold no event loop.
    using WaitingPredicate = std::function<bool(std::string_view method, std::string_view target)>;

    explicit BoundedHttpServer(const ConnectionLimits& limits);
    ~BoundedHttpServer() override;

    // Binds host:port (0: any free port) with a listen backlog deep enough for bursts of
    // clients; returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); returns at once when Stop() came first or nothing is bound.
    void Run();
    // Ends Run() from any thread, or keeps it from starting.
    void Stop();
    bool Stopping() const { return stopping_; }

    void SetWaitingPredicate(WaitingPredicate predicate) { may_wait_ = std::move(predicate); }
    // Runs before answers leave: on an event loop once for each round of answers it queued, on a
    // worker before an answer's first byte (and after the answer).
    void SetBeforeAnswers(std::function<void()> hook) { before_answers_ = std::move(hook); }

private:
    friend class EventLoop;
    friend class WaitingAnswers;

    // Answers the request buffered in stream (the library's parsing and routing).
    bool Answer(ConnectionStream& stream, bool last, bool& closed);
    // Answers a request whose answer may wait, on a worker; whether the connection goes on.
    bool AnswerWaiting(ConnectionStream& stream);

    ConnectionLimits limits_;
    WaitingPredicate may_wait_;
    std::function<void()> before_answers_;
    std::vector<int> listen_fds_;  // one per event loop, sharing the port
    int stop_fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> open_connections_{0};
};

}  // namespace orvana::backend
