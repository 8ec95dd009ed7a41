// Connection handling: answers on kept-alive connections leave without waiting on the client's
// delayed acknowledgements, and idle kept-alive clients do not hold the workers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kStatusPath = "/storage/orvana-lab/ServerStatus.json";

// One client connection that sends requests and reads each answer whole (head and
// Content-Length bytes of body), so that several requests can share the connection.
class RawConnection {
public:
    explicit RawConnection(int port) : sock_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(sock_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(sock_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (connected_ && sent < bytes.size()) {
            ssize_t n = ::send(sock_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return connected_;
    }

    // The status of the next answer, or 0 when none arrives whole within the wait.
    int ReadAnswer(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
        auto deadline = Clock::now() + wait;
        std::size_t head_end;
        while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (!Receive(deadline))
                return 0;
        }
        std::string head = pending_.substr(0, head_end);
        std::size_t length = 0;
        auto at = head.find("Content-Length: ");
        if (at != std::string::npos)
            length = std::stoul(head.substr(at + 16));
        while (pending_.size() < head_end + 4 + length) {
            if (!Receive(deadline))
                return 0;
        }
        pending_.erase(0, head_end + 4 + length);
        return head.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(head.substr(9, 3)) : 0;
    }

    int Get(const std::string& path) {
        if (!Send("GET " + path + " HTTP/1.1\r\nHost: local\r\n\r\n"))
            return 0;
        return ReadAnswer();
    }

    // True when the server has closed the connection (nothing more to read, end of stream).
    bool ClosedByServer(std::chrono::milliseconds wait) {
        auto deadline = Clock::now() + wait;
        while (Receive(deadline)) {
        }
        return closed_;
    }

private:
    bool Receive(Clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd{sock_, POLLIN, 0};
        if (closed_ || left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int sock_;
    bool connected_ = false;
    bool closed_ = false;
    std::string pending_;
};

TEST(Connection, KeptAliveRequestsAreNotSlowerThanFreshConnections) {
    TestBackend backend;
    constexpr int kRequests = 10;
    // Small JSON answers and storage files both leave as a head and then a body.
    const std::string paths[] = {kStatusPath, "/functions/getCurrentTime"};
    for (const auto& path : paths) {
        auto request = [&](RawConnection& connection) {
            if (path == kStatusPath)
                return connection.Get(path);
            std::string body = R"({"data":null})";
            connection.Send("POST " + path +
                            " HTTP/1.1\r\nHost: local\r\nContent-Type: application/json\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
            return connection.ReadAnswer();
        };
        // The best of a few rounds each, so that a busy machine does not decide the outcome.
        auto fresh_time = Clock::duration::max();
        auto kept_time = Clock::duration::max();
        for (int round = 0; round < 3; ++round) {
            auto start = Clock::now();
            for (int i = 0; i < kRequests; ++i) {
                RawConnection fresh(backend.Port());
                ASSERT_EQ(request(fresh), 200) << path;
            }
            fresh_time = std::min(fresh_time, Clock::now() - start);

            RawConnection kept(backend.Port());
            start = Clock::now();
            for (int i = 0; i < kRequests; ++i)
                ASSERT_EQ(request(kept), 200) << path;
            kept_time = std::min(kept_time, Clock::now() - start);
        }
        // A delayed acknowledgement costs about 40 ms per request, dozens of times a fresh
        // connection on loopback; a kept-alive connection rather saves the handshake.
        EXPECT_LT(kept_time, 2 * fresh_time)
            << path << ": kept alive "
            << std::chrono::duration_cast<std::chrono::microseconds>(kept_time).count()
            << " us, fresh "
            << std::chrono::duration_cast<std::chrono::microseconds>(fresh_time).count() << " us";
    }
}

// Holds a connection open with a part of a request head, as a slow client would.
std::unique_ptr<RawConnection> PartialHead(int port) {
    auto connection = std::make_unique<RawConnection>(port);
    connection->Send("GET /storage/orvana-lab/Server");
    return connection;
}

TEST(Connection, IdleAndSlowClientsDoNotHoldTheWorkers) {
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.limits.worker_threads = 2;
        options.limits.keep_alive_timeout = std::chrono::seconds(20);
        options.limits.read_timeout = std::chrono::seconds(20);
    });
    // Three times as many idle kept-alive clients, and as many half-sent heads, as workers.
    std::vector<std::unique_ptr<RawConnection>> idle;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<RawConnection>(backend.Port()));
        ASSERT_EQ(idle.back()->Get(kStatusPath), 200);
        slow.push_back(PartialHead(backend.Port()));
    }
    auto start = Clock::now();
    RawConnection newcomer(backend.Port());
    EXPECT_EQ(newcomer.Get(kStatusPath), 200);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // The idle clients were kept, not cut off, and the slow ones are answered once they finish.
    for (auto& connection : idle)
        EXPECT_EQ(connection->Get(kStatusPath), 200);
    for (auto& connection : slow) {
        connection->Send("Status.json HTTP/1.1\r\nHost: local\r\n\r\n");
        EXPECT_EQ(connection->ReadAnswer(), 200);
    }
}

TEST(Connection, BeyondTheIdleLimitTheLongestWaitingAreClosed) {
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.limits.max_idle_connections = 3;
        options.limits.keep_alive_timeout = std::chrono::seconds(20);
    });
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 5; ++i) {
        idle.push_back(std::make_unique<RawConnection>(backend.Port()));
        ASSERT_EQ(idle.back()->Get(kStatusPath), 200);
    }
    EXPECT_TRUE(idle[0]->ClosedByServer(std::chrono::seconds(2)));
    EXPECT_TRUE(idle[1]->ClosedByServer(std::chrono::seconds(2)));
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(idle[i]->Get(kStatusPath), 200) << i;
}

TEST(Connection, AClientThatStopsReadingADownloadIsCutOffAtTheWriteTimeout) {
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.limits.worker_threads = 1;
        options.limits.write_timeout = std::chrono::milliseconds(300);
    });
    // Far more than the socket buffers on both sides hold; files leave with sendfile().
    {
        std::ofstream out(backend.DataDir() / "storage/orvana-lab/big.bin", std::ios::binary);
        std::string block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            out << block;
    }
    RawConnection stuck(backend.Port());
    ASSERT_TRUE(stuck.Send("GET /storage/orvana-lab/big.bin HTTP/1.1\r\nHost: local\r\n\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = Clock::now();
    RawConnection newcomer(backend.Port());
    EXPECT_EQ(newcomer.Get(kStatusPath), 200);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace orvana::backend::testing
