// Reading never waits: a request is examined with what has arrived and read on when an event
// says more is there. The library only ever reads a buffered request, so it never blocks either.
#include "backend/connection_stream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/uio.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvana::backend {
namespace {

using StreamClock = std::chrono::steady_clock;

// Floor for the read buffer's size, and the size NextRequest() shrinks back to. It also bounds the
// leftover bytes that may move into the shrunken buffer, so that copy always fits.
constexpr std::size_t kFirstBufferBytes = 8 * 1024;
constexpr std::size_t kReadBytes = 16 * 1024;
constexpr std::size_t kMostReadBytes = 256 * 1024;
constexpr std::size_t kKeptBufferBytes = 64 * 1024;
// Pieces small enough that a stopping server is not kept waiting long.
constexpr std::size_t kMostFileBytesAtOnce = 4 << 20;
// At or below this size a queued file is read into memory and sent together with its head; above
// it the file goes through sendfile(). Exactly 65536 bytes still counts as small.
constexpr std::size_t kCopiedFileBytes = 64 * 1024;
constexpr std::size_t kKeptCopyBytes = 16 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// The numeric flags keep getnameinfo() from asking a name server, which could block the event
// loop. On failure ip and port keep what the caller put in them.
void AddressText(const sockaddr_storage& address, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    socklen_t length = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host,
                      service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// poll() takes a negative time-out as "wait forever", so negative values become 0. The upper
// bound, 2^30 ms or about 12 days, keeps the cast to int from overflowing.
int MillisecondsLeft(std::chrono::milliseconds timeout) {
    return static_cast<int>(std::clamp<long long>(timeout.count(), 0, 1 << 30));
}

bool WaitFor(int sock, short events, std::chrono::milliseconds timeout) {
    pollfd fd{sock, events, 0};
    int ready;
    do {
        ready = ::poll(&fd, 1, MillisecondsLeft(timeout));
    } while (ready < 0 && errno == EINTR);
    // poll() also reports a socket in error or hung up as ready, so true doesn't promise that a
    // send will work; the send that follows returns the error.
    return ready > 0;
}

const char* ReasonFor(int status) {
    switch (status) {
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Bad Request";
    }
}

}  // namespace

// The limits are held by reference and must outlive the connection. The idle deadline starts here,
// so a client that connects and sends nothing still runs into the keep-alive time-out.
ConnectionStream::ConnectionStream(int sock, const sockaddr_storage& peer,
                                   const ConnectionLimits& limits, std::atomic<std::size_t>* open)
    : sock_(sock), limits_(limits), open_(open) {
    AddressText(peer, remote_ip_, remote_port_);
    last_request_ = StreamClock::now();
    idle_deadline_ = last_request_ + limits_.keep_alive_timeout;
}

ConnectionStream::~ConnectionStream() {
    // After Drop() the orderly shutdown is skipped, so close() can end the connection with the
    // reset that Drop() asked for.
    if (!dropped_)
        ::shutdown(sock_, SHUT_RDWR);
    ::close(sock_);
    if (open_)
        open_->fetch_sub(1);
}

RequestProgress ConnectionStream::ReadRequest() {
    for (;;) {
        // The buffer is examined before the socket is read, because NextRequest() may have left a
        // whole pipelined request there. No event would announce those bytes again.
        if (Examine())
            return phase_ == Phase::Refused ? RequestProgress::Refused : RequestProgress::Ready;
        if (!may_read_)
            return RequestProgress::Waiting;
        std::size_t room = RoomToRead();
        ssize_t got = Receive(room);
        if (got > 0) {
            // A short read emptied the socket; the next arrival raises a new event.
            if (static_cast<std::size_t>(got) < room)
                may_read_ = false;
            // Each arrival restarts the silence limit that Deadline() applies to a body; the limit
            // on the whole request stays where it was.
            last_read_ = StreamClock::now();
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            may_read_ = false;
            return RequestProgress::Waiting;
        }
        return RequestProgress::Closed;
    }
}

bool ConnectionStream::Examine() {
    // Each break out of the outer switch comes back here with the next phase, so one call can take
    // a small buffered request from Idle through Head and Body to Complete. It returns false only
    // when more bytes are needed.
    for (;;) {
        switch (phase_) {
            case Phase::Idle:
                if (in_size_ == 0)
                    return false;
                phase_ = Phase::Head;
                // Both deadlines are fixed at the first byte and later reads don't move them, so a
                // head that trickles in can't stretch its time.
                head_deadline_ = StreamClock::now() + limits_.read_timeout;
                request_deadline_ = StreamClock::now() + limits_.request_timeout;
                break;
            case Phase::Head: {
                HeadEnd end = FindHeadEnd(Buffered(), scanned_);
                if (end.kind == HeadEnd::Kind::BareLineFeed) {
                    Refuse(400);
                    return true;
                }
                if (end.kind == HeadEnd::Kind::NotYet) {
                    scanned_ = in_size_;
                    // With the limit reached and no end in sight, the finished head would have to
                    // be longer. With a limit of 8192, 8192 bytes without an end are refused,
                    // while a head ending exactly at 8192 passes the check below.
                    if (in_size_ >= limits_.max_head_bytes) {
                        Refuse(431);
                        return true;
                    }
                    return false;
                }
                // One read can bring in the end of the head along with bytes far past the limit,
                // so a head that is found complete is measured too.
                if (end.end > limits_.max_head_bytes) {
                    Refuse(431);
                    return true;
                }
                head_end_ = end.end;
                HeadFraming framing =
                    CheckHead(Buffered().substr(0, head_end_), limits_.max_body_bytes);
                if (framing.refusal) {
                    Refuse(framing.refusal);
                    return true;
                }
                library_head_ = std::move(framing.head);
                held_ = std::move(framing.held);
                // Repeated range headers become one value in order of arrival: "bytes=0-1" and
                // "bytes=5-6" give "bytes=0-1, bytes=5-6".
                for (const auto& [name, value] : held_) {
                    if (name == "range")
                        range_ = range_ ? *range_ + ", " + value : value;
                }
                body_ = framing.body;
                // Final for a body of known length: a 200-byte head and a length of 50 give 250.
                // For a chunked body it is replaced once the scan finds the last chunk.
                request_end_ = head_end_ + static_cast<std::size_t>(framing.length);
                if (body_ == HeadFraming::Body::Chunked)
                    chunked_.emplace(limits_.max_body_bytes);
                if (framing.expects_continue && body_ != HeadFraming::Body::None) {
                    // A client waits a little for this before it sends the body; if the socket
                    // is full it sends it anyway after that wait.
                    [[maybe_unused]] ssize_t sent = ::send(
                        sock_, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                last_request_ = StreamClock::now();
                head_arrived_ = true;
                phase_ = Phase::Body;
                break;
            }
            case Phase::Body:
                if (body_ == HeadFraming::Body::Chunked) {
                    switch (chunked_->Scan(Buffered().substr(head_end_))) {
                        case ChunkedBodyEnd::State::More:
                            return false;
                        case ChunkedBodyEnd::State::Malformed:
                            Refuse(400);
                            return true;
                        case ChunkedBodyEnd::State::TooLarge:
                            Refuse(413);
                            return true;
                        case ChunkedBodyEnd::State::Done:
                            request_end_ = head_end_ + chunked_->End();
                            break;
                    }
                } else if (in_size_ < request_end_) {
                    return false;
                }
                phase_ = Phase::Complete;
                return true;
            case Phase::Complete:
            case Phase::Refused:
                return true;
        }
    }
}

// Only records the verdict. Nothing is sent until QueueRefusal() writes the answer.
void ConnectionStream::Refuse(int status) {
    phase_ = Phase::Refused;
    refusal_ = status;
}

void ConnectionStream::QueueRefusal() {
    // A request that ran out of time was never passed to Refuse(), so it has no status yet and
    // gets 400.
    if (refusal_ == 0)
        refusal_ = 400;
    phase_ = Phase::Refused;
    std::string_view reason = ReasonFor(refusal_);
    out_ += fmt::format(
        "HTTP/1.1 {} {}\r\nContent-Type: text/plain\r\nContent-Length: {}\r\n"
        "Connection: close\r\n\r\n{}",
        refusal_, reason, reason.size(), reason);
    last_write_ = StreamClock::now();
}

std::size_t ConnectionStream::RoomToRead() const {
    // A known length sets the read size within bounds: 1 MiB still missing asks for 256 KiB, and
    // 100 bytes missing ask for 16 KiB. The read may therefore run into the next request, whose
    // bytes NextRequest() keeps.
    if (phase_ == Phase::Body && body_ == HeadFraming::Body::Length && request_end_ > in_size_)
        return std::clamp(request_end_ - in_size_, kReadBytes, kMostReadBytes);
    return phase_ == Phase::Body ? 4 * kReadBytes : kReadBytes;
}

ssize_t ConnectionStream::Receive(std::size_t room) {
    if (in_capacity_ - in_size_ < room) {
        // Doubling keeps the number of copies low for a growing body. A full 16 KiB buffer with 16
        // KiB of room wanted becomes 32 KiB. Growing moves the bytes, so views from Buffered()
        // don't survive this call.
        std::size_t capacity = std::max({kFirstBufferBytes, 2 * in_capacity_, in_size_ + room});
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (in_size_ > 0)
            std::memcpy(bigger.get(), in_.get(), in_size_);
        in_ = std::move(bigger);
        in_capacity_ = capacity;
    }
    ssize_t got;
    do {
        got = ::recv(sock_, in_.get() + in_size_, room, 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        in_size_ += static_cast<std::size_t>(got);
    return got;
}

std::string_view ConnectionStream::Method() const {
    std::string_view line(library_head_);
    return line.substr(0, line.find(' '));
}

// For "GET /a HTTP/1.1" this gives "/a"; a line without a space gives an empty view. The view
// points into library_head_, so it ends with NextRequest().
std::string_view ConnectionStream::Target() const {
    std::string_view line(library_head_);
    line = line.substr(0, line.find("\r\n"));
    std::size_t first = line.find(' ');
    if (first == std::string_view::npos)
        return {};
    line.remove_prefix(first + 1);
    return line.substr(0, line.find(' '));
}

std::chrono::steady_clock::time_point ConnectionStream::Deadline() const {
    switch (phase_) {
        case Phase::Idle:
            return idle_deadline_;
        case Phase::Head:
            return head_deadline_;
        case Phase::Body:
            // Whichever comes first: the fixed end of the whole request, or the read time-out
            // counted from the last bytes. A steady trickle moves the second but not the first.
            return std::min(request_deadline_, last_read_ + limits_.read_timeout);
        case Phase::Complete:
        case Phase::Refused:
            break;
    }
    return StreamClock::time_point::max();
}

bool ConnectionStream::RequestTimeRanOut(std::chrono::steady_clock::time_point now) const {
    return phase_ == Phase::Body && now >= request_deadline_;
}

void ConnectionStream::StartAnswer(Mode mode, const std::function<void()>* before_first_write) {
    mode_ = mode;
    before_first_write_ = before_first_write;
    head_read_ = 0;
    // The library gets its head from library_head_, so the raw head in the buffer is skipped and
    // body reading starts just behind it.
    body_read_ = head_end_;
    last_write_ = StreamClock::now();
}

bool ConnectionStream::WholeRequestRead() const {
    return head_read_ == library_head_.size() && body_read_ == request_end_;
}

void ConnectionStream::NextRequest() {
    // Bytes past the request belong to the next one and move to the front, since a request starts
    // at position 0. With 1000 bytes buffered and an end at 700, the last 300 are kept. The
    // regions may overlap, hence memmove below.
    std::size_t end = std::min(request_end_, in_size_);
    std::size_t left = in_size_ - end;
    if (in_capacity_ > kKeptBufferBytes && left <= kFirstBufferBytes) {
        // A large body is behind us; an idle connection keeps a small buffer.
        auto smaller = std::make_unique_for_overwrite<char[]>(kFirstBufferBytes);
        std::memcpy(smaller.get(), in_.get() + end, left);
        in_ = std::move(smaller);
        in_capacity_ = kFirstBufferBytes;
    } else if (left > 0) {
        std::memmove(in_.get(), in_.get() + end, left);
    }
    in_size_ = left;
    phase_ = Phase::Idle;
    refusal_ = 0;
    scanned_ = 0;
    head_end_ = 0;
    request_end_ = 0;
    body_ = HeadFraming::Body::None;
    chunked_.reset();
    library_head_.clear();
    held_.clear();
    range_.reset();
    head_read_ = 0;
    body_read_ = 0;
    before_first_write_ = nullptr;
    ClearOutput();
    if (copy_capacity_ > kKeptCopyBytes) {
        copy_.reset();
        copy_capacity_ = 0;
    }
    idle_deadline_ = StreamClock::now() + limits_.keep_alive_timeout;
}

SendProgress ConnectionStream::SendQueued() {
    // Whether the last send or sendfile stopped the answer for now, and how.
    auto stopped = [](ssize_t sent) -> std::optional<SendProgress> {
        if (sent > 0 || (sent < 0 && errno == EINTR))
            return std::nullopt;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return SendProgress::Blocked;
        return SendProgress::Failed;  // an error, or a file that shrank under us
    };
    // The head and a small file's copy go out in one sendmsg(). The counters survive a Blocked
    // return, so the next call resumes at the first unsent byte.
    while (out_sent_ < out_.size() || copy_sent_ < copy_size_) {
        iovec parts[2];
        std::size_t count = 0;
        if (out_sent_ < out_.size())
            parts[count++] = {out_.data() + out_sent_, out_.size() - out_sent_};
        if (copy_sent_ < copy_size_)
            parts[count++] = {copy_.get() + copy_sent_, copy_size_ - copy_sent_};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        // MSG_MORE tells the kernel that file bytes follow, so it can hold back a partly filled
        // packet and fill it from the file.
        int flags = MSG_NOSIGNAL | (file_left_ > 0 ? MSG_MORE : 0);
        ssize_t sent = ::sendmsg(sock_, &message, flags);
        if (auto stop = stopped(sent))
            return *stop;
        if (sent > 0) {
            auto left = static_cast<std::size_t>(sent);
            // Sent bytes count against the head first, in the order of the parts. With 200 head
            // bytes and 1000 copied bytes left, a send of 700 finishes the head and 500 of the
            // copy.
            std::size_t from_head = std::min(left, out_.size() - out_sent_);
            out_sent_ += from_head;
            copy_sent_ += left - from_head;
            last_write_ = StreamClock::now();
        }
    }
    // Starts only when the head is completely out. sendfile() advances file_offset_ itself, so an
    // interrupted transfer carries on from there.
    while (file_left_ > 0) {
        ssize_t sent =
            ::sendfile(sock_, file_fd_, &file_offset_, std::min(file_left_, kMostFileBytesAtOnce));
        if (auto stop = stopped(sent))
            return *stop;
        if (sent > 0) {
            file_left_ -= static_cast<std::size_t>(sent);
            last_write_ = StreamClock::now();
        }
    }
    ClearOutput();
    return SendProgress::Done;
}

std::chrono::steady_clock::time_point ConnectionStream::WriteDeadline() const {
    return last_write_ + limits_.write_timeout;
}

void ConnectionStream::ClearOutput() {
    out_.clear();
    out_sent_ = 0;
    copy_size_ = 0;
    copy_sent_ = 0;
    file_fd_ = -1;
    // Gives up this connection's hold on the file, so it may run only once no bytes of the file
    // are still to be sent.
    file_keeper_.reset();
    file_left_ = 0;
    sent_ahead_ = 0;
}

bool ConnectionStream::is_readable() const {
    return head_read_ < library_head_.size() || body_read_ < request_end_;
}

bool ConnectionStream::is_writable() const {
    if (dropped_)
        return false;
    // A queued write only appends to memory and needs no room in the socket; a direct one waits
    // for room up to the write time-out.
    return mode_ == Mode::Queued || WaitFor(sock_, POLLOUT, limits_.write_timeout);
}

ssize_t ConnectionStream::read(char* ptr, std::size_t size) {
    if (dropped_)
        return -1;
    if (head_read_ < library_head_.size()) {
        std::size_t n = std::min(size, library_head_.size() - head_read_);
        if (n == 1)
            *ptr = library_head_[head_read_];  // the library reads lines a byte at a time
        else
            std::memcpy(ptr, library_head_.data() + head_read_, n);
        head_read_ += n;
        return static_cast<ssize_t>(n);
    }
    // The library reads no further than this request: what follows is the next one's.
    std::size_t n = std::min(size, request_end_ - body_read_);
    if (n == 1)
        *ptr = in_[body_read_];  // the library reads lines a byte at a time
    else
        std::memcpy(ptr, in_.get() + body_read_, n);
    body_read_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, std::size_t size) {
    if (dropped_)
        return -1;
    // SendFile() already took these bytes, so the library's own write of them is counted but not
    // sent again. After a SendFile() of 5000, writes of 4096 and 904 are swallowed and the next
    // one is real.
    if (sent_ahead_ > 0) {
        std::size_t n = std::min(size, sent_ahead_);
        sent_ahead_ -= n;
        return static_cast<ssize_t>(n);
    }
    if (mode_ == Mode::Queued) {
        if (copy_size_ > 0) {
            // Bytes after a copied file keep their place behind it.
            out_.append(copy_.get(), copy_size_);
            copy_size_ = 0;
        }
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    return SendDirect(ptr, size);
}

void ConnectionStream::BeforeFirstWrite() {
    if (before_first_write_ && *before_first_write_)
        (*before_first_write_)();
    // Cleared after the run so that later writes skip it. Both direct paths, SendDirect() and
    // SendFile(), come through here.
    before_first_write_ = nullptr;
}

ssize_t ConnectionStream::SendDirect(const char* ptr, std::size_t size) {
    BeforeFirstWrite();
    for (;;) {
        if (!WaitFor(sock_, POLLOUT, limits_.write_timeout))
            return -1;
        ssize_t sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        if (sent >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return sent;
    }
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = remote_ip_;
    port = remote_port_;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    if (!local_) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // Filled before the lookup, so a failed getsockname() is remembered as an empty address
        // with port 0 and isn't tried again.
        local_.emplace();
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            AddressText(address, local_->first, local_->second);
    }
    ip = local_->first;
    port = local_->second;
}

void ConnectionStream::Drop() {
    if (dropped_)
        return;
    dropped_ = true;
    linger reset{1, 0};  // close() then sends a reset instead of an orderly end
    ::setsockopt(sock_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

bool ConnectionStream::PeerClosed() const {
    if (dropped_)
        return true;
    char byte;
    // MSG_PEEK leaves the byte in the socket for the next real read. A result of 0 is the client's
    // orderly end; having nothing to read just now is not a close.
    ssize_t got = ::recv(sock_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

std::size_t ConnectionStream::SendFile(int fd, std::uint64_t offset, std::size_t count,
                                       std::shared_ptr<const void> keep_open) {
    if (dropped_)
        return 0;
    if (mode_ == Mode::Queued) {
        // Queued behind the head; the loop sends it as the socket takes it.
        if (file_fd_ >= 0 || copy_size_ > 0)
            return 0;
        if (count <= kCopiedFileBytes) {
            // A small file leaves with its head in one send.
            if (copy_capacity_ < count) {
                copy_ = std::make_unique_for_overwrite<char[]>(count);
                copy_capacity_ = count;
            }
            // pread() leaves the descriptor's own position alone. On a short read nothing has been
            // queued yet, because the sizes are set only after the check.
            ssize_t got;
            do {
                got = ::pread(fd, copy_.get(), count, static_cast<off_t>(offset));
            } while (got < 0 && errno == EINTR);
            if (got != static_cast<ssize_t>(count))
                return 0;
            copy_size_ = count;
            sent_ahead_ += count;
            return count;
        }
        file_fd_ = fd;
        // The file is sent after this call returns, so the connection shares ownership until
        // ClearOutput().
        file_keeper_ = std::move(keep_open);
        file_offset_ = static_cast<off_t>(offset);
        file_left_ = count;
        sent_ahead_ += count;
        return count;
    }
    BeforeFirstWrite();
    auto position = static_cast<off_t>(offset);
    for (;;) {
        if (!WaitFor(sock_, POLLOUT, limits_.write_timeout))
            return 0;
        // One successful send ends the call, so the result may be less than count: of 10 MiB at
        // most 4 MiB leave at once. Only the bytes really sent are added to sent_ahead_.
        ssize_t sent = ::sendfile(sock_, fd, &position, std::min(count, kMostFileBytesAtOnce));
        if (sent > 0) {
            sent_ahead_ += static_cast<std::size_t>(sent);
            return static_cast<std::size_t>(sent);
        }
        if (sent == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return 0;
    }
}

}  // namespace orvana::backend
