// An HTTP server whose connections run on a fixed pool of worker threads with a bounded queue,
// and whose sockets enforce read and write time-outs and a cap on the size of a request head.
// A worker serves a connection only while it has a whole request head to answer: connections
// between requests, and heads still arriving, wait with one watcher thread instead.
// Routing, request parsing and response writing are cpp-httplib's.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace orvana::backend {

// Workers for this machine: twice its cores, and at least 16, so that a burst of downloads
// (each holds a worker while its answer is written) leaves workers for small requests.
std::size_t DefaultWorkerThreads();

struct ConnectionLimits {
    std::size_t worker_threads = DefaultWorkerThreads();
    std::size_t queued_connections = 64;  // accepted connections waiting for a worker
    std::size_t max_head_bytes = 64 * 1024;
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    std::chrono::milliseconds read_timeout{10000};     // also bounds the time to send a whole head
    std::chrono::milliseconds request_timeout{60000};  // bounds the time to send head and body
    std::chrono::milliseconds write_timeout{10000};
    std::chrono::milliseconds keep_alive_timeout{5000};
    std::size_t keep_alive_requests = 100;
    // Connections waiting for their next request head; beyond it the longest waiting is closed.
    std::size_t max_idle_connections = 256;
};

// The connection that the calling worker thread serves, for handlers that act on the socket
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
    // Sends up to count bytes of a file from offset straight from the page cache (sendfile);
    // returns how many left, 0 when none could within the write time-out. The answer's next
    // writes of as many bytes are then counted as sent without sending anything: a content
    // provider hands them to its sink so that the library keeps its count of the body.
    virtual std::size_t SendFile(int fd, std::uint64_t offset, std::size_t count) = 0;
};

// The connection of the calling worker thread; null outside a request handler.
Connection* CurrentConnection();

class ConnectionStream;
class ConnectionPool;

class BoundedHttpServer : public httplib::Server {
public:
    explicit BoundedHttpServer(const ConnectionLimits& limits);

    // Binds host:port (0: any free port) with a listen backlog deep enough for bursts of
    // clients while every worker is busy; returns the port, or -1.
    int Bind(const std::string& host, int port);

private:
    bool process_and_close_socket(socket_t sock) override;
    // Answers the requests whose heads have arrived, then hands the connection to the watcher
    // (or closes it).
    void Serve(std::unique_ptr<ConnectionStream> stream);

    ConnectionLimits limits_;
    socket_t listening_socket_ = -1;
    ConnectionPool* pool_ = nullptr;  // the running server's; owned by the library
};

}  // namespace orvana::backend
