// Connection handling of the back end: every event loop listens on the port (SO_REUSEPORT, so
// the kernel spreads new connections over them; a loop that has more than its share passes a
// new one to the loop with the fewest), and reads, answers and sends on its own connections
// without handing them to another thread, except for the answers that wait on purpose, which a
// worker pool writes. The waiting connections of all loops share one cap: past it the longest
// waiting is closed.
#include "backend/bounded_http_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <list>
#include <mutex>
#include <thread>

#include "backend/connection_stream.h"

namespace orvana::backend {
namespace {

using LoopClock = std::chrono::steady_clock;

constexpr int kEventsAtOnce = 128;
constexpr std::size_t kAcceptsAtOnce = 64;
// How long a loop stops accepting when the connections are at their cap or descriptors ran out.
constexpr std::chrono::milliseconds kAcceptPause{10};

thread_local ConnectionStream* current_stream = nullptr;

class ScopedCurrentConnection {
public:
    explicit ScopedCurrentConnection(ConnectionStream* stream) { current_stream = stream; }
    ~ScopedCurrentConnection() { current_stream = nullptr; }
};

int MillisecondsUntil(LoopClock::time_point deadline) {
    if (deadline == LoopClock::time_point::max())
        return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - LoopClock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

void Signal(int event_fd) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(event_fd, &one, sizeof one);
}

}  // namespace

// What the event loops share: the cap on waiting connections holds for all of them together.
struct LoopGroup {
    explicit LoopGroup(std::size_t most_waiting) : max_waiting(most_waiting) {}
    // Closes the longest waiting connection of any loop (on that loop's own thread).
    void CloseLongestWaiting(EventLoop& asking);
    // The loop with the fewest connections.
    EventLoop& Lightest() const;

    const std::size_t max_waiting;
    std::atomic<std::size_t> waiting{0};
    std::vector<EventLoop*> loops;
};

// Answers that wait on purpose, written by a pool of workers; a request that finds the queue full
// stays with its loop until there is room.
class WaitingAnswers {
public:
    WaitingAnswers(BoundedHttpServer& server, const std::vector<std::unique_ptr<EventLoop>>& loops);
    ~WaitingAnswers() { Stop(); }
    WaitingAnswers(const WaitingAnswers&) = delete;
    WaitingAnswers& operator=(const WaitingAnswers&) = delete;

    // Takes the stream when there is room in the queue.
    bool TryPost(std::unique_ptr<ConnectionStream>& stream, EventLoop* home);
    // A loop holds requests the queue had no room for: wake the loops when a worker takes a job.
    void WantRoom() { room_wanted_ = true; }
    // Closes what is queued and waits for the answers being written.
    void Stop();

private:
    struct Job {
        std::unique_ptr<ConnectionStream> stream;
        EventLoop* home = nullptr;
    };
    void Work();

    BoundedHttpServer& server_;
    const std::vector<std::unique_ptr<EventLoop>>& loops_;
    std::size_t room_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic<bool> room_wanted_{false};
    std::vector<std::thread> threads_;
};

// One thread with its own epoll set, serving the connections it accepts. Other threads only
// reach it through its mailbox (connections passed on by another loop, connections back from a
// worker) and through orders to close its longest waiting connection.
class EventLoop {
public:
    EventLoop(BoundedHttpServer& server, LoopGroup& group, WaitingAnswers& workers, int listen_fd);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void Run();
    // From any thread.
    void Stop();
    void Wake() { Signal(wake_fd_); }
    void Adopt(int sock, const sockaddr_storage& peer);
    void Return(std::unique_ptr<ConnectionStream> stream, bool keep);
    void OrderClose();
    // The LastRequest of its longest waiting connection (clock ticks); the largest when none.
    std::int64_t OldestWaiting() const { return oldest_.load(std::memory_order_relaxed); }
    void CloseLongestWaitingNow();
    // Its connections, those passed to it and not yet taken included.
    std::size_t Connections() const { return connections_.load(std::memory_order_relaxed); }

private:
    enum class Phase { Reading, Answered, Sending, Away, Closed };
    struct Entry {
        std::unique_ptr<ConnectionStream> stream;
        Phase phase = Phase::Reading;
        bool close_after_send = false;
        // The waiting list, least recent first: connections reading a request, and those whose
        // answer is on its way in this round (a blocked answer leaves the list).
        bool waiting = false;
        Entry* older = nullptr;
        Entry* newer = nullptr;
        std::list<Entry>::iterator self;
    };

    void AddEntry(std::unique_ptr<ConnectionStream> stream);
    void AcceptNew();
    void StartAccepting();
    void PauseAccepting();
    void TakeMail();
    // Reads, and answers once the request is whole.
    void Serve(Entry& entry);
    void Send(Entry& entry);
    // Serves what is ready, then sends what was answered, until nothing is left.
    void Drain();
    void CheckDeadlines();
    void FinishRound();
    void Park(Entry& entry);
    void Unpark(Entry& entry);
    void MoveToNewest(Entry& entry);
    void PublishOldest();
    void Close(Entry& entry);
    void Schedule(LoopClock::time_point deadline) { next_check_ = std::min(next_check_, deadline); }

    BoundedHttpServer& server_;
    const ConnectionLimits& limits_;
    LoopGroup& group_;
    WaitingAnswers& workers_;
    int epoll_fd_;
    int wake_fd_;
    int listen_fd_;
    char listen_tag_ = 0;  // marks the listening socket's events
    bool accepting_ = false;
    LoopClock::time_point resume_accepting_{};
    std::atomic<bool> stopping_{false};

    std::list<Entry> entries_;
    std::vector<Entry*> reading_;
    std::vector<Entry*> sending_;
    std::vector<Entry*> batch_;
    std::vector<std::list<Entry>::iterator> closed_;
    std::vector<std::list<Entry>::iterator> away_;
    std::deque<std::unique_ptr<ConnectionStream>> deferred_;  // no room with the workers yet
    bool answered_ = false;
    LoopClock::time_point next_check_ = LoopClock::time_point::max();

    Entry* oldest_entry_ = nullptr;
    Entry* newest_entry_ = nullptr;
    std::atomic<std::int64_t> oldest_{std::numeric_limits<std::int64_t>::max()};
    std::atomic<std::size_t> close_orders_{0};
    std::atomic<std::size_t> connections_{0};

    std::mutex mail_mutex_;
    bool mail_closed_ = false;
    bool mail_pending_ = false;
    std::vector<std::pair<int, sockaddr_storage>> adopted_;
    std::vector<std::pair<std::unique_ptr<ConnectionStream>, bool>> returned_;
};

EventLoop& LoopGroup::Lightest() const {
    EventLoop* lightest = loops.front();
    for (EventLoop* loop : loops) {
        if (loop->Connections() < lightest->Connections())
            lightest = loop;
    }
    return *lightest;
}

void LoopGroup::CloseLongestWaiting(EventLoop& asking) {
    if (waiting.load() <= max_waiting)
        return;
    EventLoop* holder = nullptr;
    std::int64_t when = std::numeric_limits<std::int64_t>::max();
    for (EventLoop* loop : loops) {
        std::int64_t oldest = loop->OldestWaiting();
        if (oldest < when) {
            when = oldest;
            holder = loop;
        }
    }
    if (holder == &asking)
        asking.CloseLongestWaitingNow();
    else if (holder)
        holder->OrderClose();
}

WaitingAnswers::WaitingAnswers(BoundedHttpServer& server,
                               const std::vector<std::unique_ptr<EventLoop>>& loops)
    : server_(server),
      loops_(loops),
      room_(std::max<std::size_t>(1, server.limits_.queued_connections)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, server.limits_.worker_threads); ++i)
        threads_.emplace_back([this] { Work(); });
}

bool WaitingAnswers::TryPost(std::unique_ptr<ConnectionStream>& stream, EventLoop* home) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || jobs_.size() >= room_)
            return false;
        jobs_.push_back({std::move(stream), home});
    }
    ready_.notify_one();
    return true;
}

void WaitingAnswers::Stop() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    ready_.notify_all();
    for (auto& thread : threads_)
        thread.join();
    threads_.clear();
}

void WaitingAnswers::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (room_wanted_.exchange(false)) {
            for (const auto& loop : loops_)
                loop->Wake();
        }
        bool keep = server_.AnswerWaiting(*job.stream);
        job.home->Return(std::move(job.stream), keep);
    }
}

EventLoop::EventLoop(BoundedHttpServer& server, LoopGroup& group, WaitingAnswers& workers,
                     int listen_fd)
    : server_(server),
      limits_(server.limits_),
      group_(group),
      workers_(workers),
      epoll_fd_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      listen_fd_(listen_fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = this;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event);
    StartAccepting();
}

EventLoop::~EventLoop() {
    ::close(epoll_fd_);
    ::close(wake_fd_);
}

void EventLoop::Stop() {
    stopping_ = true;
    Wake();
}

void EventLoop::Adopt(int sock, const sockaddr_storage& peer) {
    connections_.fetch_add(1);
    bool wake;
    {
        std::lock_guard lock(mail_mutex_);
        if (mail_closed_) {
            ::close(sock);
            server_.open_connections_.fetch_sub(1);
            return;
        }
        adopted_.emplace_back(sock, peer);
        wake = !std::exchange(mail_pending_, true);
    }
    if (wake)
        Wake();
}

void EventLoop::Return(std::unique_ptr<ConnectionStream> stream, bool keep) {
    bool wake;
    {
        std::lock_guard lock(mail_mutex_);
        if (mail_closed_)
            return;  // the stream closes here
        returned_.emplace_back(std::move(stream), keep);
        wake = !std::exchange(mail_pending_, true);
    }
    if (wake)
        Wake();
}

void EventLoop::OrderClose() {
    close_orders_.fetch_add(1);
    Wake();
}

void EventLoop::CloseLongestWaitingNow() {
    if (group_.waiting.load() <= group_.max_waiting)
        return;
    // Not one whose answer is on its way.
    Entry* longest = oldest_entry_;
    while (longest && longest->phase != Phase::Reading)
        longest = longest->newer;
    if (longest)
        Close(*longest);
}

void EventLoop::Run() {
    std::vector<epoll_event> events(kEventsAtOnce);
    while (!stopping_) {
        int ready =
            ::epoll_wait(epoll_fd_, events.data(), kEventsAtOnce, MillisecondsUntil(next_check_));
        if (ready < 0 && errno != EINTR)
            break;
        bool mail = false;
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.ptr == this) {
                std::uint64_t count;
                [[maybe_unused]] auto got = ::read(wake_fd_, &count, sizeof count);
                mail = true;
                continue;
            }
            if (events[i].data.ptr == &listen_tag_) {
                AcceptNew();
                continue;
            }
            auto* entry = static_cast<Entry*>(events[i].data.ptr);
            std::uint32_t happened = events[i].events;
            if (entry->phase == Phase::Closed || entry->phase == Phase::Away)
                continue;
            if (happened & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                entry->stream->MayRead();
            if (entry->phase == Phase::Reading)
                reading_.push_back(entry);
            else if (entry->phase == Phase::Sending &&
                     (happened & (EPOLLOUT | EPOLLHUP | EPOLLERR)))
                sending_.push_back(entry);
        }
        if (mail)
            TakeMail();
        Drain();
        if (LoopClock::now() >= next_check_) {
            CheckDeadlines();
            Drain();
        }
        FinishRound();
        if (!accepting_ && LoopClock::now() >= resume_accepting_)
            StartAccepting();
    }
    {
        std::lock_guard lock(mail_mutex_);
        mail_closed_ = true;
        for (auto& [sock, peer] : adopted_) {
            ::close(sock);
            server_.open_connections_.fetch_sub(1);
        }
        adopted_.clear();
        returned_.clear();
    }
    while (oldest_entry_)
        Unpark(*oldest_entry_);
    entries_.clear();
    deferred_.clear();
}

void EventLoop::AcceptNew() {
    for (std::size_t i = 0; i < kAcceptsAtOnce; ++i) {
        if (server_.open_connections_.load() >= limits_.max_connections) {
            // Further clients wait in the listen backlog until connections close.
            PauseAccepting();
            return;
        }
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        int sock = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (sock < 0) {
            if (errno == ECONNABORTED || errno == EINTR)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                PauseAccepting();  // out of descriptors: let some close first
            return;
        }
        // An answer leaves in several writes (head, then body pieces); with Nagle's algorithm
        // on, each later piece waits for the client's delayed acknowledgement.
        int yes = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        server_.open_connections_.fetch_add(1);
        // Kept unless this loop has more than its share; the kernel spreads connections by a
        // hash of their addresses, not evenly.
        EventLoop& lightest = group_.Lightest();
        if (&lightest != this && lightest.Connections() + 1 < Connections()) {
            lightest.Adopt(sock, peer);
            continue;
        }
        connections_.fetch_add(1);
        AddEntry(
            std::make_unique<ConnectionStream>(sock, peer, limits_, &server_.open_connections_));
    }
}

void EventLoop::StartAccepting() {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = &listen_tag_;
    accepting_ = ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &event) == 0;
}

void EventLoop::PauseAccepting() {
    if (accepting_)
        ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr);
    accepting_ = false;
    resume_accepting_ = LoopClock::now() + kAcceptPause;
    Schedule(resume_accepting_);
}

void EventLoop::TakeMail() {
    std::vector<std::pair<int, sockaddr_storage>> adopted;
    std::vector<std::pair<std::unique_ptr<ConnectionStream>, bool>> returned;
    {
        std::lock_guard lock(mail_mutex_);
        adopted.swap(adopted_);
        returned.swap(returned_);
        mail_pending_ = false;
    }
    // Another loop may have closed or taken in connections since the order was sent: each order
    // goes to whichever loop holds the longest waiting one now.
    for (std::size_t orders = close_orders_.exchange(0); orders > 0; --orders)
        group_.CloseLongestWaiting(*this);
    for (auto& [sock, peer] : adopted) {
        AddEntry(
            std::make_unique<ConnectionStream>(sock, peer, limits_, &server_.open_connections_));
    }
    for (auto& [stream, keep] : returned) {
        if (!keep)
            continue;
        stream->NextRequest();
        // Bytes of a next request may have arrived with the last; new ones raise an event.
        connections_.fetch_add(1);
        AddEntry(std::move(stream));
        if (entries_.back().phase == Phase::Reading)
            reading_.push_back(&entries_.back());
    }
}

void EventLoop::AddEntry(std::unique_ptr<ConnectionStream> stream) {
    Entry& entry = entries_.emplace_back();
    entry.self = std::prev(entries_.end());
    entry.stream = std::move(stream);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.ptr = &entry;
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, entry.stream->Socket(), &event) != 0) {
        entry.phase = Phase::Closed;
        closed_.push_back(entry.self);
        return;
    }
    Schedule(entry.stream->Deadline());
    Park(entry);
}

void EventLoop::Serve(Entry& entry) {
    if (entry.phase != Phase::Reading)
        return;
    ConnectionStream& stream = *entry.stream;
    RequestProgress progress = stream.ReadRequest();
    if (stream.TakeHeadArrival())
        MoveToNewest(entry);
    switch (progress) {
        case RequestProgress::Waiting:
            Schedule(stream.Deadline());
            return;
        case RequestProgress::Closed:
            Close(entry);
            return;
        case RequestProgress::Refused:
            stream.QueueRefusal();
            entry.close_after_send = true;
            entry.phase = Phase::Answered;
            Send(entry);  // refusals are not journaled
            return;
        case RequestProgress::Ready:
            break;
    }
    if (server_.may_wait_ && server_.may_wait_(stream.Method(), stream.Target())) {
        Unpark(entry);
        ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, stream.Socket(), nullptr);
        entry.phase = Phase::Away;
        away_.push_back(entry.self);
        return;
    }
    bool last = stream.CountServed() >= limits_.keep_alive_requests || server_.Stopping();
    stream.StartAnswer(ConnectionStream::Mode::Queued, nullptr);
    bool closed = false;
    bool ok = server_.Answer(stream, last, closed);
    answered_ = true;
    entry.close_after_send = !ok || closed || last || !stream.WholeRequestRead();
    entry.phase = Phase::Answered;
    // With nothing to write before them, answers leave as soon as they are made; otherwise the
    // round's answers wait for that one write.
    if (server_.before_answers_)
        sending_.push_back(&entry);
    else
        Send(entry);
}

void EventLoop::Send(Entry& entry) {
    if (entry.phase != Phase::Answered && entry.phase != Phase::Sending)
        return;
    ConnectionStream& stream = *entry.stream;
    if (stream.Dropped()) {
        Close(entry);
        return;
    }
    switch (stream.SendQueued()) {
        case SendProgress::Done:
            if (entry.close_after_send) {
                Close(entry);
                return;
            }
            stream.NextRequest();
            entry.phase = Phase::Reading;
            if (!entry.waiting)
                Park(entry);
            // A next request may be buffered already.
            reading_.push_back(&entry);
            return;
        case SendProgress::Blocked:
            Unpark(entry);
            entry.phase = Phase::Sending;
            Schedule(stream.WriteDeadline());
            return;
        case SendProgress::Failed:
            Close(entry);
            return;
    }
}

void EventLoop::Drain() {
    while (!reading_.empty() || !sending_.empty()) {
        answered_ = false;
        batch_.swap(reading_);
        for (Entry* entry : batch_)
            Serve(*entry);
        batch_.clear();
        // Nothing of this round's answers has left yet.
        if (answered_ && server_.before_answers_)
            server_.before_answers_();
        batch_.swap(sending_);
        for (Entry* entry : batch_)
            Send(*entry);
        batch_.clear();
    }
}

void EventLoop::CheckDeadlines() {
    auto now = LoopClock::now();
    auto next = LoopClock::time_point::max();
    for (Entry& entry : entries_) {
        if (entry.phase == Phase::Reading) {
            auto deadline = entry.stream->Deadline();
            if (deadline > now) {
                next = std::min(next, deadline);
            } else if (entry.stream->RequestTimeRanOut(now)) {
                entry.stream->QueueRefusal();
                entry.close_after_send = true;
                entry.phase = Phase::Answered;
                sending_.push_back(&entry);
            } else {
                Close(entry);
            }
        } else if (entry.phase == Phase::Sending) {
            auto deadline = entry.stream->WriteDeadline();
            if (deadline > now)
                next = std::min(next, deadline);
            else
                Close(entry);
        }
    }
    if (!accepting_)
        next = std::min(next, resume_accepting_);
    next_check_ = next;
}

void EventLoop::FinishRound() {
    for (auto place : away_) {
        deferred_.push_back(std::move(place->stream));
        entries_.erase(place);
        connections_.fetch_sub(1);
    }
    away_.clear();
    while (!deferred_.empty() && workers_.TryPost(deferred_.front(), this))
        deferred_.pop_front();
    if (!deferred_.empty())
        workers_.WantRoom();
    for (auto place : closed_)
        entries_.erase(place);
    connections_.fetch_sub(closed_.size());
    closed_.clear();
}

void EventLoop::Park(Entry& entry) {
    // Mostly the newest; one back from a worker may be older than some.
    Entry* after = newest_entry_;
    while (after && after->stream->LastRequest() > entry.stream->LastRequest())
        after = after->older;
    entry.older = after;
    entry.newer = after ? after->newer : oldest_entry_;
    (entry.older ? entry.older->newer : oldest_entry_) = &entry;
    (entry.newer ? entry.newer->older : newest_entry_) = &entry;
    entry.waiting = true;
    PublishOldest();
    if (group_.waiting.fetch_add(1) + 1 > group_.max_waiting)
        group_.CloseLongestWaiting(*this);
}

void EventLoop::Unpark(Entry& entry) {
    if (!entry.waiting)
        return;
    (entry.older ? entry.older->newer : oldest_entry_) = entry.newer;
    (entry.newer ? entry.newer->older : newest_entry_) = entry.older;
    entry.older = entry.newer = nullptr;
    entry.waiting = false;
    PublishOldest();
    group_.waiting.fetch_sub(1);
}

void EventLoop::MoveToNewest(Entry& entry) {
    if (!entry.waiting || newest_entry_ == &entry)
        return;
    bool was_oldest = oldest_entry_ == &entry;
    (entry.older ? entry.older->newer : oldest_entry_) = entry.newer;
    entry.newer->older = entry.older;
    entry.older = newest_entry_;
    entry.newer = nullptr;
    newest_entry_->newer = &entry;
    newest_entry_ = &entry;
    if (was_oldest)
        PublishOldest();
}

void EventLoop::PublishOldest() {
    oldest_.store(oldest_entry_ ? oldest_entry_->stream->LastRequest().time_since_epoch().count()
                                : std::numeric_limits<std::int64_t>::max(),
                  std::memory_order_relaxed);
}

void EventLoop::Close(Entry& entry) {
    if (entry.phase == Phase::Closed)
        return;
    Unpark(entry);
    entry.phase = Phase::Closed;
    closed_.push_back(entry.self);
}

std::size_t DefaultWorkerThreads() {
    constexpr std::size_t kFloor = 16;
    constexpr std::size_t kCeiling = 256;
    return std::clamp<std::size_t>(2 * std::thread::hardware_concurrency(), kFloor, kCeiling);
}

std::size_t DefaultEventLoops() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
}

Connection* CurrentConnection() {
    return current_stream;
}

BoundedHttpServer::BoundedHttpServer(const ConnectionLimits& limits)
    : limits_(limits), stop_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    set_payload_max_length(limits_.max_body_bytes);
    set_keep_alive_max_count(limits_.keep_alive_requests);
}

BoundedHttpServer::~BoundedHttpServer() {
    svr_sock_ = INVALID_SOCKET;
    for (int sock : listen_fds_)
        ::close(sock);
    ::close(stop_fd_);
}

namespace {

// A socket bound to the address with its port set to `port` (and listening when `listening`);
// -1 when that fails.
int BoundSocket(const addrinfo& address, int port, bool share_port, bool listening) {
    sockaddr_storage place{};
    std::memcpy(&place, address.ai_addr, address.ai_addrlen);
    if (place.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(place).sin6_port = htons(static_cast<std::uint16_t>(port));
    else
        reinterpret_cast<sockaddr_in&>(place).sin_port = htons(static_cast<std::uint16_t>(port));
    int sock = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
    if (sock < 0)
        return -1;
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (share_port)
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    if (address.ai_family == AF_INET6) {
        int no = 0;
        ::setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    }
    if (::bind(sock, reinterpret_cast<sockaddr*>(&place), address.ai_addrlen) != 0 ||
        (listening && ::listen(sock, SOMAXCONN) != 0)) {
        ::close(sock);
        return -1;
    }
    return sock;
}

int PortOf(int sock) {
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

}  // namespace

int BoundedHttpServer::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), "0", &hints, &found) != 0)
        return -1;
    const std::size_t count = std::max<std::size_t>(1, limits_.event_loops);
    // A free port may be taken by someone else between the probe and the listening sockets.
    constexpr int kTries = 8;
    for (addrinfo* address = found; address && listen_fds_.empty(); address = address->ai_next) {
        for (int attempt = 0; attempt < (port == 0 ? kTries : 1) && listen_fds_.empty();
             ++attempt) {
            // A plain socket first: a port someone holds (another back end included) is refused
            // as it always was, instead of being shared with them.
            int probe = BoundSocket(*address, port, false, false);
            if (probe < 0)
                break;
            int chosen = PortOf(probe);
            ::close(probe);
            for (std::size_t i = 0; i < count; ++i) {
                int sock = BoundSocket(*address, chosen, true, true);
                if (sock < 0) {
                    for (int bound : listen_fds_)
                        ::close(bound);
                    listen_fds_.clear();
                    break;
                }
                listen_fds_.push_back(sock);
            }
        }
    }
    ::freeaddrinfo(found);
    if (listen_fds_.empty())
        return -1;
    // The library stops a content provider once this no longer names a socket.
    svr_sock_ = listen_fds_.front();
    return PortOf(listen_fds_.front());
}

void BoundedHttpServer::Run() {
    if (listen_fds_.empty() || stopping_)
        return;
    LoopGroup group(limits_.max_idle_connections);
    std::vector<std::unique_ptr<EventLoop>> loops;
    WaitingAnswers workers(*this, loops);
    for (int sock : listen_fds_) {
        loops.push_back(std::make_unique<EventLoop>(*this, group, workers, sock));
        group.loops.push_back(loops.back().get());
    }
    std::vector<std::thread> threads;
    for (auto& loop : loops)
        threads.emplace_back([&loop] { loop->Run(); });
    pollfd stop{stop_fd_, POLLIN, 0};
    while (!stopping_)
        ::poll(&stop, 1, -1);
    for (auto& loop : loops)
        loop->Stop();
    for (auto& thread : threads)
        thread.join();
    workers.Stop();
}

void BoundedHttpServer::Stop() {
    stopping_ = true;
    svr_sock_ = INVALID_SOCKET;
    Signal(stop_fd_);
}

bool BoundedHttpServer::Answer(ConnectionStream& stream, bool last, bool& closed) {
    ScopedCurrentConnection current(&stream);
    return process_request(stream, last, closed, {});
}

bool BoundedHttpServer::AnswerWaiting(ConnectionStream& stream) {
    bool last = stream.CountServed() >= limits_.keep_alive_requests || Stopping();
    stream.StartAnswer(ConnectionStream::Mode::Direct, &before_answers_);
    bool closed = false;
    bool ok = Answer(stream, last, closed);
    if (before_answers_)
        before_answers_();
    return ok && !closed && !last && !stream.Dropped() && stream.WholeRequestRead() && !Stopping();
}

}  // namespace orvana::backend
