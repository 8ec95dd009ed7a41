// Requests the HTTP layer refuses or reads as HTTP says: Range headers that are ignored, bodies
// that are too large, lengths that are not numbers.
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

}  // namespace
}  // namespace orvana::backend::testing
