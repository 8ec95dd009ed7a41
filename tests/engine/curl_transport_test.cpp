// The real transport against a small HTTP server on the loopback interface, started per test.
#include "engine/net/curl_transport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/net/http.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::Http;
using engine::HttpRequest;
using engine::HttpResult;
using namespace std::chrono_literals;

// A loopback server with the routes the tests need; every slow route ends by itself within a
// few seconds and at once when the server stops.
class LoopbackServer {
public:
    // The routes are registered before Start(), so no request can meet a half-filled table.
    // Handlers run on the server's threads and reach this object through the captured pointer,
    // where stopping_ tells the slow ones to give up.
    LoopbackServer() {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Answer", "42");
            res.set_content("hello over http", "text/plain");
        });
        server_.Get("/large-text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(LargeText(), "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("content-type=" + req.get_header_value("Content-Type") +
                                "\nauthorization=" + req.get_header_value("Authorization") +
                                "\nhas-expect=" + (req.has_header("Expect") ? "yes" : "no") +
                                "\nbody=" + req.body,
                            "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/text");
        });
        // An address the client could read locally if it followed redirects to other protocols.
        server_.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, 'b'), "application/octet-stream");
        });
        // As many bytes as /bytes but without a declared length, so the client learns the size by
        // counting.
        server_.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 return Trickle(offset, 100000, 0ms, sink);
                                             });
        });
        // 64 pieces at 5 ms each take at least 320 ms, long enough to watch, and the known length
        // lets progress be worked out.
        server_.Get("/slow-sized", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kSlowSize, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         return Trickle(offset, kSlowSize, 5ms, sink);
                                     });
        });
        // Up to 2000 pieces, 10 ms apart: some 20 s unless the server stops or the client leaves.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 return Trickle(offset, 2000 * 1024, 10ms, sink);
                                             });
        });
        // Nothing at all for up to five seconds.
        server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            // 500 naps of 10 ms make the five seconds; testing stopping_ between them lets the
            // server stop within about one nap.
            for (int i = 0; i < 500 && !stopping_; ++i)
                std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        // Headers at once, then no byte of the body for up to five seconds.
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t, httplib::DataSink&) {
                                                 for (int i = 0; i < 500 && !stopping_; ++i)
                                                     std::this_thread::sleep_for(10ms);
                                                 // False breaks the reply off, so the client never
                                                 // gets a proper end.
                                                 return false;
                                             });
        });
        // A byte every 100 ms, for up to five seconds.
        server_.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 // offset counts the bytes sent so far: 50 of them at
                                                 // 100 ms make five seconds.
                                                 if (stopping_ || offset >= 50)
                                                     return false;
                                                 std::this_thread::sleep_for(100ms);
                                                 return sink.write("d", 1);
                                             });
        });
        server_.Get("/sleep", [this](const httplib::Request&, httplib::Response& res) {
            // Up to 3 s, far beyond the 0.2 s timeout of the test that asks for it.
            for (int i = 0; i < 300 && !stopping_; ++i)
                std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        server_.Start();
    }
    // Slow handlers give up first, then the server stops and joins its thread.
    ~LoopbackServer() { stopping_ = true; }

    std::string Url(const std::string& path) const { return server_.Url(path); }
    // Static and the same at each call, so a test can compare the reply with it without a server
    // object.
    static std::string LargeText() {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + " of compressible text\n";
        return text;
    }

    static constexpr std::size_t kSlowSize = 64 * 1024;

private:
    // Writes 1 KiB pieces of a body of `total` bytes, pausing between them.
    bool Trickle(size_t offset, size_t total, std::chrono::milliseconds pause,
                 httplib::DataSink& sink) {
        // False aborts the reply, which is how a running transfer ends early when the server goes
        // down.
        if (stopping_)
            return false;
        // Past the last byte nothing more is written; done() tells the library that the body is
        // complete.
        if (offset >= total) {
            sink.done();
            return true;
        }
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        // The last piece is shorter: 100000 bytes are 97 full pieces and one of 672.
        std::string piece(std::min<size_t>(1024, total - offset), 'c');
        return sink.write(piece.data(), piece.size());
    }

    // Atomic because the test's thread sets it while handlers read it. Declared before server_ and
    // so destroyed after it: handlers may still read it while server_ shuts down.
    std::atomic<bool> stopping_{false};
    testsupport::LoopbackHttpServer server_;
};

// A loopback port that was free a moment ago: bound, read back and closed again.
int UnusedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 from the zero fill asks the kernel to choose a free one; getsockname then reads back
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class CurlTransportTest : public ::testing::Test {
protected:
    void SetUp() override { Http::SetTransport(std::make_unique<engine::CurlTransport>()); }
    // Runs before server_ is destroyed, so the transport goes while the server still answers.
    void TearDown() override { Http::SetTransport(nullptr); }

    // Sends and polls until done; gives up after a generous limit so a fault cannot hang.
    static std::shared_ptr<HttpRequest> Run(std::shared_ptr<HttpRequest> request) {
        requests_sent_ = true;
        Http::Send(request);
        // A steady clock, so a change of the system time cannot stretch or cut the wait.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline)
            Http::Poll(0.05);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(request->IsDone()) << request->Url();
        return request;
    }

    static bool IsLibcurlLoaded() {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does
        // not load it. The handle counts as a reference, which dlclose gives back.
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }

    // Static, as a loaded library outlasts the fixture of a single test.
    static inline bool requests_sent_ = false;  // by an earlier test in this process
    LoopbackServer server_;
};

// The library, and the dozens it links, are loaded by the first request, not at start-up.
TEST_F(CurlTransportTest, LibcurlIsLoadedByTheFirstRequest) {
    if (requests_sent_)
        GTEST_SKIP() << "an earlier test of this process has loaded it";
    EXPECT_FALSE(IsLibcurlLoaded());
    auto request = Run(HttpRequest::Get(server_.Url("/text")));
    EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
    EXPECT_TRUE(IsLibcurlLoaded());
}

TEST_F(CurlTransportTest, GetsTextHeadersAndFollowsRedirects) {
    // Both paths must end alike: after the redirect the status is 200 and the header is that of
    // /text.
    for (const char* path : {"/text", "/redirect"}) {
        auto request = Run(HttpRequest::Get(server_.Url(path)));
        SCOPED_TRACE(path);
        EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
        EXPECT_EQ(request->StatusCode(), 200);
        EXPECT_EQ(request->Text(), "hello over http");
        // Sent as X-Answer and asked for in lower case: header names ignore case.
        EXPECT_EQ(request->ResponseHeader("x-answer"), "42");
        EXPECT_EQ(request->Progress(), 1.0);
        EXPECT_EQ(request->BytesReceived(), 15u);
    }
}

TEST_F(CurlTransportTest, RedirectToAnotherProtocolIsRefused) {
    auto request = Run(HttpRequest::Get(server_.Url("/redirect-to-file")));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->Text(), "");
}

TEST_F(CurlTransportTest, AcceptsCompressedReplies) {
    auto request = Run(HttpRequest::Get(server_.Url("/large-text")));
    EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
    // The header proves that the body travelled compressed, the equal text that it was unpacked on
    // arrival.
    EXPECT_TRUE(request->ResponseHeader("Content-Encoding").has_value()) << "sent uncompressed";
    EXPECT_EQ(request->Text(), LoopbackServer::LargeText());
}

TEST_F(CurlTransportTest, PostsBodyAndHeadersWithoutExpectHandshake) {
    // libcurl by itself can announce larger POST bodies with Expect: 100-continue and wait for an
    // answer; the echo shows that the header is absent.
    std::string body = "{\"data\":{\"text\":\"" + std::string(4000, 'x') + "\"}}";
    auto request = HttpRequest::Post(server_.Url("/echo"), body, "application/json");
    request->SetHeader("Authorization", "Bearer ");
    Run(request);
    EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
    EXPECT_EQ(request->Text(),
              "content-type=application/json\nauthorization=Bearer\nhas-expect=no\nbody=" + body);
}

TEST_F(CurlTransportTest, FailuresMapToResults) {
    int closed_port = UnusedLoopbackPort();
    struct Case {
        std::string url;
        std::size_t max_bytes;
        HttpResult result;
        long status;
    };
    // The limit of 1000 lets the 404 page through, 13 bytes, and stops the two bodies of 100000.
    // Their status is still 200, since the reply began well.
    std::vector<Case> cases = {
        {server_.Url("/missing"), 1000, HttpResult::ProtocolError, 404},
        {"http://127.0.0.1:" + std::to_string(closed_port) + "/", 1000, HttpResult::ConnectionError,
         0},
        {server_.Url("/bytes"), 1000, HttpResult::DataProcessingError, 200},    // known length
        {server_.Url("/chunked"), 1000, HttpResult::DataProcessingError, 200},  // unknown length
        {"not a url", 1000, HttpResult::ConnectionError, 0},
    };
    for (const Case& c : cases) {
        auto request = HttpRequest::Get(c.url);
        request->SetMaxResponseBytes(c.max_bytes);
        Run(request);
        SCOPED_TRACE(c.url);
        EXPECT_EQ(request->Result(), c.result) << request->Error();
        EXPECT_FALSE(request->Error().empty());
        EXPECT_LE(request->BytesReceived(), c.max_bytes);
        // Without a connection there is no status to compare.
        if (c.result != HttpResult::ConnectionError) {
            EXPECT_EQ(request->StatusCode(), c.status);
        }
    }
    // Requests that failed must not stay counted as active.
    EXPECT_EQ(Http::ActiveCount(), 0);
}

TEST_F(CurlTransportTest, DownloadsToFileAndLeavesNothingOnError) {
    testsupport::TempDir dir;
    auto ok = HttpRequest::Get(server_.Url("/bytes"));
    ok->DownloadToFile(dir / "bytes.bin");
    auto missing = HttpRequest::Get(server_.Url("/missing"));
    missing->DownloadToFile(dir / "missing.bin");
    Run(ok);
    Run(missing);
    EXPECT_EQ(ok->Result(), HttpResult::Success) << ok->Error();
    EXPECT_EQ(missing->Result(), HttpResult::ProtocolError);
    // One name only: neither the 404 page nor a leftover partial file may be in the directory.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bytes.bin"}));
    std::ifstream in(dir / "bytes.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(100000, 'b'));
}

TEST_F(CurlTransportTest, ProgressRisesBelowOneWhileBytesArrive) {
    auto request = HttpRequest::Get(server_.Url("/slow-sized"));
    // Sent and polled here instead of through Run(), to sample the progress between polls.
    Http::Send(request);
    std::vector<double> seen;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        Http::Poll(0.05);
        // A finished request reports 1.0, which would break the check below that samples stay
        // under 1.
        if (!request->IsDone())
            seen.push_back(request->Progress());
    }
    ASSERT_EQ(request->Result(), HttpResult::Success) << request->Error();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 1; }));
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](double p) { return p < 1; }));
    EXPECT_EQ(request->BytesReceived(), LoopbackServer::kSlowSize);
}

TEST_F(CurlTransportTest, TimeoutEndsAsConnectionError) {
    auto request = HttpRequest::Get(server_.Url("/sleep"));
    request->SetTimeoutSeconds(0.2);
    Run(request);
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    // Three ways to end in ConnectionError are told apart by text: "timed out" here, "too slow"
    // for a stall, "Timeout" for the connection.
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
}

TEST_F(CurlTransportTest, StalledAndDrippingRepliesEndAsConnectionErrors) {
    engine::CurlTransportOptions options;
    options.stall_seconds = 1;
    // Replaces the transport from SetUp() before anything is sent.
    Http::SetTransport(std::make_unique<engine::CurlTransport>(options));
    // The three differ in what arrives: nothing, headers alone, or 10 bytes a second. The last is
    // never silent for a full second, so the transport has to judge the rate and not just the
    // silence.
    for (const char* path : {"/silent", "/stall", "/drip"}) {
        SCOPED_TRACE(path);
        const auto started = std::chrono::steady_clock::now();
        auto request = Run(HttpRequest::Get(server_.Url(path)));
        EXPECT_EQ(request->Result(), HttpResult::ConnectionError) << request->Error();
        EXPECT_NE(request->Error().find("too slow"), std::string::npos) << request->Error();
        // The routes give up after about five seconds, so ending before 4.5 s means the client did
        // it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4500ms) << "before the server ends";
    }
    auto steady = Run(HttpRequest::Get(server_.Url("/slow-sized")));
    EXPECT_EQ(steady->Result(), HttpResult::Success) << "a transfer that moves is not stalled";
}

TEST_F(CurlTransportTest, AServerThatNeverAcceptsEndsAtTheConnectTimeout) {
    // A listening socket whose queue is full: the kernel drops further connection attempts.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // Nobody calls accept, so these connections stay in the queue and fill it. Non-blocking
    // sockets let connect return at once even when the kernel no longer answers.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // Time for the kernel to settle the connections before the request adds its own.
    std::this_thread::sleep_for(100ms);

    engine::CurlTransportOptions options;
    options.connect_timeout_seconds = 0.3;
    Http::SetTransport(std::make_unique<engine::CurlTransport>(options));
    const auto started = std::chrono::steady_clock::now();
    auto request =
        Run(HttpRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_NE(request->Error().find("Timeout"), std::string::npos) << request->Error();
    // Well above the 0.3 s set, yet low enough to show that connect_timeout_seconds took effect.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // The fillers stay open until here; closing them sooner could free a place in the queue.
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST_F(CurlTransportTest, AbortStopsARunningTransfer) {
    testsupport::TempDir dir;
    auto request = HttpRequest::Get(server_.Url("/endless"));
    request->DownloadToFile(dir / "endless.bin");
    Http::Send(request);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Waits for the first bytes, so that the abort meets a transfer under way.
    while (request->BytesReceived() == 0 && std::chrono::steady_clock::now() < deadline) {
        Http::Poll(0.05);
    }
    ASSERT_GT(request->BytesReceived(), 0u);
    request->Abort();
    // Checked before the next poll: Abort() settles the result at once.
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(Http::ActiveCount(), 0);
    // One more poll, before the directory is checked, gives the transport its turn after the
    // abort.
    Http::Poll(0);
    EXPECT_TRUE(dir.Entries().empty()) << "the partial download is removed";
}

}  // namespace
