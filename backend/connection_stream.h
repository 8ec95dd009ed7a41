// One client connection as the HTTP library's stream: the bytes received, read ahead until a
// request is whole (head and body), and the answer on its way out. On an event loop nothing
// blocks: the answer is queued (bytes, then a file for sendfile()) and leaves as the socket
// takes it. On a worker thread the answer is written straight to the socket, bounded by the
// write time-out.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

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

#include "backend/bounded_http_server.h"
#include "backend/request_framing.h"

namespace orvana::backend {

enum class RequestProgress {
    Waiting,  // more bytes are needed, and none are there to read now
    Ready,    // the whole request is buffered
    Refused,  // its head or framing is refused: answer with QueueRefusal(), then close
    Closed,   // the client left
};

enum class SendProgress { Done, Blocked, Failed };

class ConnectionStream final : public httplib::Stream, public Connection {
public:
    // Takes the socket (non-blocking). `open` counts the open connections; this one leaves it
    // when it is destroyed.
    ConnectionStream(int sock, const sockaddr_storage& peer, const ConnectionLimits& limits,
                     std::atomic<std::size_t>* open);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    int Socket() const { return sock_; }

    // --- Reading, on the event loop.
    // An event said the socket may have bytes (or its end) to read.
    void MayRead() { may_read_ = true; }
    // Reads what has arrived, without waiting, until the current request is whole.
    RequestProgress ReadRequest();
    // True once after each request head has arrived whole.
    bool TakeHeadArrival() { return std::exchange(head_arrived_, false); }
    // The request line's method and target, once the head has arrived.
    std::string_view Method() const;
    std::string_view Target() const;
    // When reading gives up: the keep-alive time-out before a head begins, the read time-out
    // while it arrives, the read time-out between body bytes and the request time-out.
    std::chrono::steady_clock::time_point Deadline() const;
    // True when the deadline passed was the whole request's (answered with 400), not a silence.
    bool RequestTimeRanOut(std::chrono::steady_clock::time_point now) const;
    // The refusal of a Refused request (or of one whose request time ran out), with
    // "Connection: close"; nothing is read after it.
    void QueueRefusal();
    // When the connection was accepted or its latest head arrived: among waiting connections,
    // the least recent are closed first.
    std::chrono::steady_clock::time_point LastRequest() const { return last_request_; }

    // --- Answering.
    enum class Mode { Queued, Direct };
    // Before each answer: queued (event loop) or written straight away (worker); a direct answer
    // runs before_first_write once before its first byte leaves.
    void StartAnswer(Mode mode, const std::function<void()>* before_first_write);
    std::size_t CountServed() { return ++served_; }
    // Whether the library read the request exactly to its end.
    bool WholeRequestRead() const;
    // Forgets the answered request; bytes already received start the next one.
    void NextRequest();
    bool Dropped() const { return dropped_; }

    // --- Sending a queued answer, on the event loop.
    bool HasOutput() const {
        return out_sent_ < out_.size() || copy_sent_ < copy_size_ || file_left_ > 0;
    }
    SendProgress SendQueued();
    std::chrono::steady_clock::time_point WriteDeadline() const;

    // httplib::Stream
    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

    // Connection
    void Drop() override;
    bool PeerClosed() const override;
    const std::optional<std::string>& RangeHeader() const override { return range_; }
    const std::vector<std::pair<std::string, std::string>>& HeldHeaders() const override {
        return held_;
    }
    std::size_t SendFile(int fd, std::uint64_t offset, std::size_t count,
                         std::shared_ptr<const void> keep_open) override;

private:
    enum class Phase { Idle, Head, Body, Complete, Refused };

    // Moves the request on with what is buffered; true once it is Ready or Refused.
    bool Examine();
    void Refuse(int status);
    // Appends what one recv() of up to `room` bytes gives; its result.
    ssize_t Receive(std::size_t room);
    std::size_t RoomToRead() const;
    void ClearOutput();
    ssize_t SendDirect(const char* ptr, std::size_t size);
    void BeforeFirstWrite();
    std::string_view Buffered() const { return std::string_view(in_.get(), in_size_); }

    int sock_;
    const ConnectionLimits& limits_;
    std::atomic<std::size_t>* open_;
    std::string remote_ip_;
    int remote_port_ = 0;
    mutable std::optional<std::pair<std::string, int>> local_;

    // Received bytes; the current request starts at 0.
    std::unique_ptr<char[]> in_;
    std::size_t in_size_ = 0;
    std::size_t in_capacity_ = 0;
    bool may_read_ = false;

    Phase phase_ = Phase::Idle;
    int refusal_ = 0;
    std::size_t scanned_ = 0;      // the head's end was looked for up to here
    std::size_t head_end_ = 0;     // just past the head
    std::size_t request_end_ = 0;  // just past the body, once known
    HeadFraming::Body body_ = HeadFraming::Body::None;
    std::optional<ChunkedBodyEnd> chunked_;
    std::string library_head_;  // the head as the library reads it
    std::vector<std::pair<std::string, std::string>> held_;
    std::optional<std::string> range_;
    bool head_arrived_ = false;
    std::chrono::steady_clock::time_point idle_deadline_{};
    std::chrono::steady_clock::time_point head_deadline_{};
    std::chrono::steady_clock::time_point request_deadline_{};
    std::chrono::steady_clock::time_point last_read_{};
    std::chrono::steady_clock::time_point last_request_{};

    // What the library has read of the current request.
    std::size_t head_read_ = 0;
    std::size_t body_read_ = 0;  // position in in_

    Mode mode_ = Mode::Queued;
    const std::function<void()>* before_first_write_ = nullptr;
    std::string out_;
    std::size_t out_sent_ = 0;
    // A small file's bytes, sent after out_ in the same call.
    std::unique_ptr<char[]> copy_;
    std::size_t copy_capacity_ = 0;
    std::size_t copy_size_ = 0;
    std::size_t copy_sent_ = 0;
    int file_fd_ = -1;
    std::shared_ptr<const void> file_keeper_;  // holds file_fd_ open
    off_t file_offset_ = 0;
    std::size_t file_left_ = 0;
    std::size_t sent_ahead_ = 0;  // bytes SendFile took that the library has yet to write
    std::chrono::steady_clock::time_point last_write_{};
    std::size_t served_ = 0;
    bool dropped_ = false;
};

}  // namespace orvana::backend
