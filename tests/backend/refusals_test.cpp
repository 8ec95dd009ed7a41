// Requests the HTTP layer refuses or reads as HTTP says: Range headers that are ignored, bodies
// that are too large, lengths that are not numbers, framing that could be read two ways.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

constexpr const char* kPhoto = "/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/photo.png";

std::string StatusLine(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

TEST(Refusals, AnIgnoredRangeStillReachesTheJournalAsSent) {
    auto dir = TestBackend::NewTempDir("ranges");
    TestBackend backend({}, dir / "journal.jsonl");
    EXPECT_EQ(backend.Get(kPhoto, {{"Range", "bytes=5-2"}}).status, 200);
    std::ifstream in(dir / "journal.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(nlohmann::json::parse(line)["headers"]["range"], "bytes=5-2");
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

TEST(Refusals, BodiesWithoutAUsableLengthOrTooLargeAreRefused) {
    TestBackend backend;  // bodies up to 256 KiB
    auto chunked = [](std::size_t bytes) {
        std::string request =
            "POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\n"
            "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        std::string piece(16 * 1024, 'a');
        for (std::size_t sent = 0; sent < bytes; sent += piece.size())
            request += fmt::format("{:x}\r\n{}\r\n", piece.size(), piece);
        return request + "0\r\n\r\n";
    };
    auto with_length = [](const std::string& length) {
        return "POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\n"
               "Content-Type: application/json\r\nContent-Length: " +
               length + "\r\n\r\n{\"data\":{}}";
    };
    struct Case {
        std::string request;
        const char* status_line;
    } cases[] = {
        {chunked(300 * 1024), "HTTP/1.1 413 Payload Too Large"},
        // Past the cap, but within the framing the connection allows before it cuts off.
        {chunked(272 * 1024), "HTTP/1.1 413 Payload Too Large"},
        {with_length("-5"), "HTTP/1.1 400 Bad Request"},
        {with_length("+11"), "HTTP/1.1 400 Bad Request"},
        {with_length("abc"), "HTTP/1.1 400 Bad Request"},
        {with_length("11\r\nContent-Length: 12"), "HTTP/1.1 400 Bad Request"},
        {with_length("99999999999999999999999"), "HTTP/1.1 413 Payload Too Large"},
        {with_length("11"), "HTTP/1.1 200 OK"},
        // Neither a length nor chunks: an empty body, not one that lasts until the client leaves.
        {"POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        std::string answer = RawExchange(backend.Port(), c.request);
        EXPECT_EQ(StatusLine(answer), c.status_line) << c.request.substr(0, 200);
        // Refused at once, not after waiting for a body that is never coming.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

std::size_t AnswersIn(const std::string& bytes) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos;
         at = bytes.find("HTTP/1.1 ", at + 1))
        ++count;
    return count;
}

TEST(Refusals, FramingThatCouldBeReadTwoWaysIsRefusedAndTheConnectionClosed) {
    // Long enough that a connection left open would outlast the time limit below.
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.limits.keep_alive_timeout = std::chrono::seconds(10);
    });
    const std::string get = "GET /storage/orvana-lab/ServerStatus.json HTTP/1.1\r\nHost: x\r\n";
    const std::string post =
        "POST /functions/getCurrentTime HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    const std::string chunks = "b\r\n{\"data\":{}}\r\n0\r\n\r\n";
    // Sent behind each case on the same connection: a smuggled request would be answered.
    const std::string smuggled = get + "\r\n";
    struct Case {
        const char* what;
        std::string request;
    } cases[] = {
        {"a length and chunks",
         post + "Content-Length: 11\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks},
        {"chunks and a length",
         post + "Transfer-Encoding: chunked\r\nContent-Length: 0\r\n\r\n" + chunks},
        {"a coding before chunks", post + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunks},
        {"a coding after chunks", post + "Transfer-Encoding: chunked, gzip\r\n\r\n" + chunks},
        {"chunks twice",
         post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks},
        {"an unknown coding", post + "Transfer-Encoding: gzip\r\n\r\n{\"data\":{}}"},
        {"a line without a colon", get + "X-Broken header\r\n\r\n"},
        {"a folded line", get + "X-Long: first\r\n  second\r\n\r\n"},
        {"a blank before the colon", post + "Transfer-Encoding : chunked\r\n\r\n" + chunks},
        {"NUL in a value", get + std::string("X-A: a\0b\r\n\r\n", 12)},
        {"a control character in a value", get + "X-A: a\x01b\r\n\r\n"},
        {"a carriage return in a value", get + "X-A: a\rb\r\n\r\n"},
        {"bare line feeds", "GET /storage/orvana-lab/ServerStatus.json HTTP/1.1\nHost: x\n\n"},
        {"one bare line feed", get + "X-A: a\n\r\n"},
        {"a bare line feed in a chunk size",
         post + "Transfer-Encoding: chunked\r\n\r\nb\n{\"data\":{}}\r\n0\r\n\r\n"},
        {"a chunk size that is not a number", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n"},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        std::string answer = RawExchange(backend.Port(), c.request + smuggled);
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 400 Bad Request") << c.what;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
        EXPECT_EQ(AnswersIn(answer), 1u) << c.what << ": " << answer;
        // Closed at once, not when the idle connection times out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
    }
    // What HTTP allows is read as usual: tabs and high bytes in values, codings in any case.
    const std::string allowed[] = {
        get + "X-A: a\tb \xc3\xa9\r\nConnection: close\r\n\r\n",
        post + "Transfer-Encoding: Chunked\r\nConnection: close\r\n\r\n" + chunks,
    };
    for (const auto& request : allowed)
        EXPECT_EQ(StatusLine(RawExchange(backend.Port(), request)), "HTTP/1.1 200 OK") << request;
}

}  // namespace
}  // namespace orvana::backend::testing
