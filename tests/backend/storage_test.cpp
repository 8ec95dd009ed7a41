// Storage over HTTP: files with their length and type, percent-encoded names, byte ranges, and
// every way of reaching outside the bucket refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/storage_files.h"
#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

// Requests files from a fresh TestBackend and checks status, headers and bytes. Most cases use a
// photo.png whose ten bytes are the digits 0 to 9, so a returned slice shows its own offsets.
// Tests may add files or links below DataDir while the backend runs, and later requests must see
// them. The last test needs no server: it calls StorageFiles::SplitPath, the check for paths that
// come from content files.
constexpr const char* kScene = "/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/";

TEST(Storage, ServesFilesWithLengthAndTypeWhateverTheQuery) {
    TestBackend backend;
    Reply document = backend.Get(std::string(kScene) + "Viewer.json?p=12345678901234");
    ASSERT_EQ(document.status, 200) << document.text;
    EXPECT_EQ(document.json["uid"], "sc-quiz");
    EXPECT_EQ(document.headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(document.headers.find("Content-Length")->second,
              std::to_string(document.text.size()));

    Reply picture = backend.Get(std::string(kScene) + "photo.png");
    EXPECT_EQ(picture.text, "0123456789");
    EXPECT_EQ(picture.headers.find("Content-Type")->second, "image/png");
    EXPECT_EQ(backend.Get("/storage/orvana-lab/ServerStatus.json").json["status"], "200");

    // HEAD must announce the length a GET would deliver, 10, and send no body.
    auto head = backend.Client().Head((std::string(kScene) + "photo.png").c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "10");
    EXPECT_TRUE(head->body.empty());

    // The temporary stream creates a file of zero bytes and closes it at the end of the statement,
    // before the request goes out.
    std::ofstream(backend.DataDir() / "storage/orvana-lab/empty.txt").flush();
    Reply empty = backend.Get("/storage/orvana-lab/empty.txt");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.headers.find("Content-Length")->second, "0");
    // The range is well-formed, but an empty file has no byte 0, so it starts past the end and
    // gets 416 instead of being ignored.
    EXPECT_EQ(backend.Get("/storage/orvana-lab/empty.txt", {{"Range", "bytes=0-"}}).status, 416);

    EXPECT_EQ(backend.Get(std::string(kScene) + "nothing.png").status, 404);
    // A directory is answered like a missing file, not with a listing.
    EXPECT_EQ(backend.Get("/storage/orvana-lab/UserData").status, 404);
    EXPECT_EQ(backend.Post(std::string(kScene) + "photo.png", "x", "text/plain").status, 405);
    EXPECT_EQ(backend.Get("/elsewhere").status, 404);
}

TEST(Storage, AnswersRangeRequests) {
    TestBackend backend;
    // A null body means the body is not compared. A null content_range is stricter: the header
    // must then be absent.
    struct Case {
        const char* range;
        int status;
        const char* body;
        const char* content_range;
    };
    // With ten bytes, -4 means the last four, 6 to 9. An end or suffix beyond the file is cut to
    // fit: 5-100 gives 5 to 9 and -50 gives the whole file, still as 206. A start at 10 or a
    // suffix of 0 selects nothing and gets 416. Two ranges in one header are answered with the
    // full file, and a start too large for 64 bits still counts as past the end.
    const Case cases[] = {
        {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
        {"bytes=7-", 206, "789", "bytes 7-9/10"},
        {"bytes=-4", 206, "6789", "bytes 6-9/10"},
        {"bytes=5-100", 206, "56789", "bytes 5-9/10"},
        {"bytes=-50", 206, "0123456789", "bytes 0-9/10"},
        {"bytes=9-9", 206, "9", "bytes 9-9/10"},
        {"bytes=10-", 416, nullptr, "bytes */10"},
        {"bytes=-0", 416, nullptr, "bytes */10"},
        {"bytes=0-1,4-5", 200, "0123456789", nullptr},
        // Not valid ranges: ignored, as HTTP says. Only a valid one past the end gets 416.
        {"bytes=5-2", 200, "0123456789", nullptr},
        {"bytes=abc", 200, "0123456789", nullptr},
        {"items=0-5", 200, "0123456789", nullptr},
        {"bytes=1-x", 200, "0123456789", nullptr},
        {"bytes=99999999999999999999999-", 416, nullptr, "bytes */10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        Reply reply = backend.Get(std::string(kScene) + "photo.png", {{"Range", c.range}});
        EXPECT_EQ(reply.status, c.status);
        if (c.body) {
            EXPECT_EQ(reply.text, c.body);
        }
        auto content_range = reply.headers.find("Content-Range");
        if (c.content_range) {
            ASSERT_NE(content_range, reply.headers.end());
            EXPECT_EQ(content_range->second, c.content_range);
        } else {
            EXPECT_EQ(content_range, reply.headers.end());
        }
    }
    // 50000 is 26 * 1923 + 2, so the slice starts at the third letter, c. It also shows that an
    // offset deep in a larger file is honoured, under a name with an encoded space.
    Reply middle =
        backend.Get("/storage/orvana-lab/Videos/clip%201.mp4", {{"Range", "bytes=50000-50004"}});
    EXPECT_EQ(middle.status, 206);
    EXPECT_EQ(middle.text, "cdefg");  // byte i holds 'a' + i % 26
}

TEST(Storage, RefusesEveryWayOutOfTheBucket) {
    TestBackend backend;
    auto storage = backend.DataDir() / "storage/orvana-lab";
    // Neither outward link needs dots in the request path, so checking the text of the path is not
    // enough; the link's target has to be checked too. The third link stays inside, for the
    // opposite case.
    std::filesystem::create_symlink(backend.DataDir() / "secret.txt", storage / "secret-link.txt");
    std::filesystem::create_directory_symlink(backend.DataDir(), storage / "up");
    std::filesystem::create_symlink(storage / "ServerStatus.json", storage / "status-link.json");

    // The list covers dot segments, plain and encoded, encoded slashes and backslashes, absolute
    // paths, a NUL that would cut the name short, links, broken escapes and an empty path.
    const char* paths[] = {
        "/storage/../secret.txt",
        "/storage/orvana-lab/../../secret.txt",
        "/storage/%2e%2e/secret.txt",
        "/storage/orvana-lab/%2E%2E/%2e%2e/secret.txt",
        "/storage/orvana-lab%2F..%2F..%2Fsecret.txt",
        "/storage/orvana-lab/..%5C..%5Csecret.txt",
        "/storage//etc/passwd",
        "/storage/%2Fetc%2Fpasswd",
        "/storage/orvana-lab/ServerStatus.json%00.png",
        "/storage/orvana-lab/./ServerStatus.json",
        "/storage/orvana-lab/secret-link.txt",
        "/storage/orvana-lab/up/secret.txt",
        "/storage/orvana-lab/%zz",
        "/storage/orvana-lab/%4",
        "/storage/",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The path is sent byte for byte, because an HTTP client could normalise or re-encode it
        // before the server sees it.
        std::string answer =
            RawExchange(backend.Port(), std::string("GET ") + path +
                                            " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // An empty answer would be a dropped connection; a proper refusal is required.
        ASSERT_FALSE(answer.empty());
        EXPECT_TRUE(answer.rfind("HTTP/1.1 400", 0) == 0 || answer.rfind("HTTP/1.1 404", 0) == 0)
            << answer;
        EXPECT_EQ(answer.find("outside the bucket"), std::string::npos);
    }
    // A link that stays inside the bucket is followed.
    EXPECT_EQ(backend.Get("/storage/orvana-lab/status-link.json").json["status"], "200");
}

TEST(Storage, PathsFromContentFilesAreCheckedLikeRequests) {
    // Paths here are not percent-encoded, so a plain space is accepted.
    EXPECT_TRUE(StorageFiles::SplitPath("orvana-lab/UserData/a b/Viewer.json"));
    // Empty segments are refused wherever they fall: a leading, doubled or trailing slash each
    // leaves one.
    for (const char* path : {"", "/abs", "a//b", "a/../b", "a/./b", "a\\b", "a/"}) {
        EXPECT_FALSE(StorageFiles::SplitPath(path)) << path;
    }
}

}  // namespace
}  // namespace orvana::backend::testing
