// Hostile or broken requests: too large, too deep, too slow or not HTTP at all. Each gets a
// refusal or a closed connection, and the server keeps answering everyone else.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <thread>

#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

// Each test builds its own TestBackend, sends it input through Post, the httplib client or raw
// bytes on a socket, and judges the status or the time the answer takes. Raw exchanges carry what
// a proper client would not produce, such as an unfinished head or a bad length. StillServes
// closes several tests with an ordinary GET on the same backend, so damage done by the earlier
// input shows up there. Tests about timing or capacity shrink the limits through the options hook
// before they connect.
bool StillServes(TestBackend& backend) {
    return backend.Get("/storage/orvana-lab/ServerStatus.json").status == 200;
}

TEST(Robustness, OversizedBodiesAndHeadsAreRefused) {
    TestBackend backend;
    // The text alone is 300 KiB, above the 256 KiB body cap. The bearer token is there so that a
    // missing sign-in cannot be the reason for the refusal.
    Reply big_body = backend.Post(
        "/functions/viewerPostLog",
        R"({"data":{"log_text":")" + std::string(300 * 1024, 'x') + R"("}})", "application/json",
        {{"Authorization", "Bearer " + backend.TokenFor("s-budi")}});
    EXPECT_EQ(big_body.status, 413);
    // A chunked body has no length to check up front; it is cut off once it grows too large.
    auto chunked_call = [&](int kilobytes) {
        // A chunk is its size in hex, a line break, the data and another line break: 1024 bytes
        // start with "400". Empty data would give the zero chunk that ends the body.
        auto chunk = [](const std::string& data) {
            return fmt::format("{:x}\r\n{}\r\n", data.size(), data);
        };
        // The first chunk opens a JSON string and the last one closes it, so a body of any length
        // is well-formed and size is all that varies.
        std::string request =
            "POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
            chunk(R"({"data":{"pad":")");
        for (int i = 0; i < kilobytes; ++i)
            request += chunk(std::string(1024, 'a'));
        return RawExchange(backend.Port(), request + chunk(R"("}})") + "0\r\n\r\n");
    };
    // The 10 KiB call is the control: it shows that the framing itself is accepted, so the failure
    // at 400 KiB comes from size. rfind with position 0 is a prefix test.
    EXPECT_EQ(chunked_call(10).rfind("HTTP/1.1 200 OK", 0), 0u);
    EXPECT_EQ(chunked_call(400).find("200 OK"), std::string::npos);

    std::string head = "GET /storage/orvana-lab/ServerStatus.json HTTP/1.1\r\nHost: x\r\n";
    // 200 headers of about 1000 bytes make a head of roughly 200 KB, though no single line is
    // extreme.
    for (int i = 0; i < 200; ++i)
        head += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
    head += "\r\n";
    std::string answer = RawExchange(backend.Port(), head);
    // The status file has a "status" key, so its absence shows the file was not served, whatever
    // form the refusal takes.
    EXPECT_EQ(answer.find("\"status\""), std::string::npos) << answer.substr(0, 200);

    std::string long_line =
        "GET /storage/" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n";
    EXPECT_EQ(RawExchange(backend.Port(), long_line, std::chrono::milliseconds(300))
                  .rfind("HTTP/1.1 414", 0),
              0u);
    EXPECT_TRUE(StillServes(backend));
}

TEST(Robustness, DeeplyNestedJsonIsRefusedNotRecursedInto) {
    auto dir = TestBackend::NewTempDir("nested");
    TestBackend backend({}, dir / "journal.jsonl");
    // The brackets balance, so syntax is no ground for refusal. The whole body is about 200,000
    // bytes, below the 262,144 of the cap, which is why 400 and not 413 is expected: depth alone
    // decides.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Reply call =
        backend.Post("/functions/getCurrentTime", R"({"data":)" + deep + "}", "application/json");
    EXPECT_EQ(call.status, 400);
    EXPECT_EQ(call.json["error"]["status"], "INVALID_ARGUMENT");
    Reply sign_in = backend.Post("/auth/v1/accounts:signInWithIdp", deep, "application/json");
    EXPECT_EQ(sign_in.status, 400);
    // Here the outer JSON is shallow and valid. The token sits in a form field inside a string, so
    // the refusal has to come from the code that reads the token.
    std::string google = "eyJhbGciOiJub25lIn0." + std::string(2000, 'W') + ".";
    Reply token =
        backend.Post("/auth/v1/accounts:signInWithIdp",
                     json{{"postBody", "id_token=" + google + "&providerId=google.com"}}.dump(),
                     "application/json");
    EXPECT_EQ(token.status, 400);
    EXPECT_TRUE(StillServes(backend));
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

TEST(Robustness, GarbageOnTheWireLeavesTheServerServing) {
    TestBackend backend;
    // The length is passed explicitly because the first byte is NUL; built from the pointer alone,
    // the string would be empty.
    const std::string garbage[] = {
        std::string("\x00\x01\x02\xff\xfe", 5),
        "GET\r\n\r\n",
        "HELLO WORLD\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
        "POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\nContent-Length: "
        "99999999999999999999999\r\n\r\n",
        "POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
        "chunked\r\n\r\nzz\r\n",
        "GET /storage/orvana-lab/ServerStatus.json HTTP/1.1\r\nHost: x\r\nRange: "
        "bytes=99999999999999999999999-\r\n\r\n",
        "GET /storage/%ff%fe%00 HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Content-Length: 13\r\n\r\n{\"data\":\"\xff\"}",
        "POST /auth/v1/token HTTP/1.1\r\nHost: x\r\nContent-Length: 16\r\n\r\nrefresh_token=%%",
    };
    // The answer is ignored, as a refusal and a closed connection are both fine. Checking after
    // each input, with ASSERT, stops at the one that brought the server down and prints it.
    for (const auto& bytes : garbage) {
        RawExchange(backend.Port(), bytes, std::chrono::milliseconds(100));
        ASSERT_TRUE(StillServes(backend)) << bytes;
    }
}

TEST(Robustness, SlowClientsAreCutOffAtTheReadTimeout) {
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.limits.read_timeout = std::chrono::milliseconds(300);
    });
    auto start = std::chrono::steady_clock::now();
    // The request line is never finished. The exchange is given 5 s but must end within 3 s, so
    // waiting out the client's own limit fails the test; the server's 300 ms has to end it.
    std::string answer =
        RawExchange(backend.Port(), "GET /storage/orvana-lab/Server", std::chrono::seconds(5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(answer.find("200 OK"), std::string::npos);
}

TEST(Robustness, ManyClientsShareAFewWorkers) {
    // Two workers and two queue places are fewer than ten clients. One request per connection
    // keeps an idle keep-alive client from holding a worker.
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.limits.worker_threads = 2;
        options.limits.queued_connections = 2;
        options.limits.keep_alive_requests = 1;
    });
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 10; ++i) {
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", backend.Port());
            client.set_read_timeout(std::chrono::seconds(10));
            auto result = client.Get("/storage/orvana-lab/ServerStatus.json");
            if (result && result->status == 200)
                ++served;
        });
    }
    // The threads use the backend and the counter by reference, so they must end before the count
    // is read and the backend is destroyed.
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(served, 10);
}

}  // namespace
}  // namespace orvana::backend::testing
