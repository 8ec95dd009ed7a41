// Connection handling: answers on kept-alive connections leave without waiting on the client's
// delayed acknowledgements; idle clients, slow senders of heads and bodies, and answers that
// wait on purpose hold up nobody else.
#include <gtest/gtest.h>

#include <fmt/format.h>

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
#include <string_view>
#include <thread>
#include <vector>

#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kStatusPath = "/storage/orvana-lab/ServerStatus.json";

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
        for (int round = 0; round < 5; ++round) {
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
        // A delayed acknowledgement costs about 40 ms per request, over a hundred times a fresh
        // connection on loopback; a kept-alive connection rather saves the handshake. The margin
        // leaves room for a loaded machine's scheduling without hiding that fault.
        EXPECT_LT(kept_time, 5 * fresh_time)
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

// A POST whose JSON body is `bytes` long.
std::string PostOfSize(std::size_t bytes, std::string_view extra_headers = "") {
    const std::string open = R"({"data":{"pad":")";
    const std::string close = R"("}})";
    std::string body = open + std::string(bytes - open.size() - close.size(), 'a') + close;
    return "POST /functions/getCurrentTime HTTP/1.1\r\nHost: local\r\n"
           "Content-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + std::string(extra_headers) + "\r\n" + body;
}

TEST(Connection, SlowBodiesDoNotDelayOtherRequests) {
    // The default worker count, fewer than the uploads.
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.limits.max_body_bytes = 2 << 20;
        options.limits.read_timeout = std::chrono::seconds(30);
    });
    constexpr std::size_t kBody = 1 << 20;
    const std::string upload = PostOfSize(kBody);
    const std::size_t sent_at_first = upload.size() - kBody + 4096;
    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 40; ++i) {
        uploads.push_back(std::make_unique<RawConnection>(backend.Port()));
        ASSERT_TRUE(uploads.back()->Send(upload.substr(0, sent_at_first)));
    }
    auto start = Clock::now();
    RawConnection newcomer(backend.Port());
    EXPECT_EQ(newcomer.Get(kStatusPath), 200);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // The uploads were kept: one that goes on, slowly, is answered once it is whole.
    for (std::size_t at = sent_at_first; at < upload.size(); at += 256 * 1024) {
        ASSERT_TRUE(uploads[7]->Send(upload.substr(at, 256 * 1024)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(uploads[7]->ReadAnswer(), 200);
}

TEST(Connection, AnswersThatWaitHoldNoEventLoop) {
    TestBackend backend({"storage:*.mp4=stall:1000"}, {}, [](BackendOptions& options) {
        options.limits.event_loops = 1;
        options.limits.worker_threads = 2;
    });
    RawConnection poll(backend.Port());
    ASSERT_TRUE(poll.Send("GET /push/v1/poll?after=0&wait=20 HTTP/1.1\r\nHost: local\r\n\r\n"));
    RawConnection stalled(backend.Port());
    ASSERT_TRUE(stalled.Send(
        "GET /storage/orvana-lab/Videos/clip%201.mp4 HTTP/1.1\r\nHost: local\r\n\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        RawConnection newcomer(backend.Port());
        EXPECT_EQ(newcomer.Get(kStatusPath), 200);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    }
    // The poll is answered as soon as there is a message, and its connection goes on.
    Reply sent = backend.Post("/push/v1/send", R"({"data": {"k": "v"}})", "application/json");
    ASSERT_EQ(sent.status, 200) << sent.text;
    EXPECT_EQ(poll.ReadAnswer(), 200);
    EXPECT_NE(poll.LastBody().find(R"("k":"v")"), std::string::npos) << poll.LastBody();
    EXPECT_EQ(poll.Get(kStatusPath), 200);
}

TEST(Connection, PipelinedRequestsAreAnsweredInOrder) {
    TestBackend backend;
    RawConnection connection(backend.Port());
    const std::string get = " HTTP/1.1\r\nHost: local\r\n\r\n";
    ASSERT_TRUE(connection.Send("GET " + std::string(kStatusPath) + get + PostOfSize(300) +
                                "GET /storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/"
                                "photo.png" +
                                get + "GET /storage/missing.json" + get));
    EXPECT_EQ(connection.ReadAnswer(), 200);
    EXPECT_NE(connection.LastBody().find(R"("status": "200")"), std::string::npos);
    EXPECT_EQ(connection.ReadAnswer(), 200);
    EXPECT_NE(connection.LastBody().find("\"result\""), std::string::npos);
    EXPECT_EQ(connection.ReadAnswer(), 200);
    EXPECT_EQ(connection.LastBody(), "0123456789");
    EXPECT_EQ(connection.ReadAnswer(), 404);
}

TEST(Connection, AChunkedBodyArrivingInPiecesIsReadWhole) {
    TestBackend backend;
    const std::string data = R"({"data":{"pad":")" + std::string(3000, 'c') + R"("}})";
    std::string body;
    for (std::size_t at = 0; at < data.size(); at += 700)
        body += fmt::format("{:x};piece={}\r\n{}\r\n", std::min<std::size_t>(700, data.size() - at),
                            at, data.substr(at, 700));
    body += "0\r\n\r\n";
    const std::string request =
        "POST /functions/getCurrentTime HTTP/1.1\r\nHost: local\r\n"
        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
        body + "GET " + kStatusPath + " HTTP/1.1\r\nHost: local\r\n\r\n";
    RawConnection connection(backend.Port());
    // Pieces that split sizes, line ends and data, with pauses so that each is read alone.
    for (std::size_t at = 0; at < request.size(); at += 7) {
        ASSERT_TRUE(connection.Send(request.substr(at, 7)));
        if (at % 700 < 7)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(connection.ReadAnswer(), 200);
    EXPECT_NE(connection.LastBody().find("\"result\""), std::string::npos) << connection.LastBody();
    EXPECT_EQ(connection.ReadAnswer(), 200);  // the request behind it
}

TEST(Connection, ABodyAnnouncedWithExpectIsAskedFor) {
    TestBackend backend;
    RawConnection connection(backend.Port());
    std::string request = PostOfSize(1000, "Expect: 100-continue\r\n");
    std::size_t head = request.find("\r\n\r\n") + 4;
    ASSERT_TRUE(connection.Send(request.substr(0, head)));
    EXPECT_EQ(connection.ReadAnswer(std::chrono::seconds(2)), 100);
    ASSERT_TRUE(connection.Send(request.substr(head)));
    EXPECT_EQ(connection.ReadAnswer(), 200);
    EXPECT_EQ(connection.LastHead().find("100 Continue"), std::string::npos);
}

TEST(Connection, ASecondServerOnAPortInUseIsRefused) {
    TestBackend first;
    BackendOptions options;
    options.data_dir = first.DataDir();
    options.state_file = TestBackend::NewTempDir("second") / "state.sqlite";
    options.port = first.Port();
    BackendServer second(options);
    EXPECT_THROW(second.Bind(), std::runtime_error);
    EXPECT_EQ(first.Get(kStatusPath).status, 200);
    std::error_code error;
    std::filesystem::remove_all(options.state_file.parent_path(), error);
}

}  // namespace
}  // namespace orvana::backend::testing
