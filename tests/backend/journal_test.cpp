// The request journal: one line per request, written before the answer, numbered in the order
// of the file, with credentials reduced to whom they name.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

// These tests run a backend inside the test process with a journal file in a fresh temporary
// folder, send it requests, and read the file back while the backend may still be running.
// ReadJournal parses each line as its own JSON value and can also hand back the raw text, which
// the first test searches for credentials. The tests then check what a line holds, how headers are
// written, and that numbering matches file order under parallel clients. The journal has to be
// complete as soon as an answer is received, so no test waits before reading it.
std::vector<json> ReadJournal(const std::filesystem::path& file, std::string* text = nullptr) {
    std::ifstream in(file);
    std::vector<json> lines;
    std::string line;
    std::string all;
    while (std::getline(in, line)) {
        all += line + "\n";
        // json::parse throws on anything but one complete JSON value, so a torn line or two lines
        // mixed together fail the test here.
        lines.push_back(json::parse(line));
    }
    if (text)
        *text = all;
    return lines;
}

TEST(Journal, RecordsEachRequestWithItsAnswerBeforeTheAnswerArrives) {
    auto dir = TestBackend::NewTempDir("journal");
    auto file = dir / "journal.jsonl";
    // The rule makes the backend drop its answer to this one function; the other requests below
    // are served normally.
    TestBackend backend({"function:viewerGetSceneDemo=drop"}, file);
    std::string budi = backend.TokenFor("s-budi");
    std::string google = UnsignedGoogleToken({{"sub", "g-rina"}});

    backend.Get(
        "/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/Viewer.json?p=12345678901234");
    // Read straight after the answer and with the backend still running, so a line that was only
    // buffered or written later would be missed.
    EXPECT_EQ(ReadJournal(file).size(), 1u);
    backend.Call("viewerGetClassroomList", json::object(), budi);
    backend.Call("viewerGetClassroomList", json::object(), "forged.token.here");
    // The result is not looked at, because the fault rule leaves this request without an answer;
    // only its journal line matters.
    backend.Client().Post("/functions/viewerGetSceneDemo", {{"Authorization", "Bearer " + budi}},
                          R"({"data":{"language":"english"}})", "application/json");
    // The Google token sits in a form string that is itself a JSON value, so the journal has to
    // look two levels deep to replace it.
    Reply signed_in =
        backend.Post("/auth/v1/accounts:signInWithIdp",
                     json{{"postBody", "id_token=" + google + "&providerId=google.com"},
                          {"returnSecureToken", true}}
                         .dump(),
                     "application/json");
    // The refresh token exists only in the sign-in answer, so the sign-in must come before the
    // token request.
    std::string refresh = signed_in.json["refreshToken"];
    backend.Post("/auth/v1/token", "grant_type=refresh_token&refresh_token=" + refresh,
                 "application/x-www-form-urlencoded");

    std::string text;
    auto lines = ReadJournal(file, &text);
    // An assertion, not an expectation, because the checks below index up to lines[5] and would
    // read past the end of a shorter journal.
    ASSERT_EQ(lines.size(), 6u) << text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Numbers start at 1, so lines[0] carries seq 1 and lines[5] carries seq 6.
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_TRUE(lines[i]["time"].is_string());
        EXPECT_FALSE(lines[i]["headers"].contains("remote_addr"));
    }
    EXPECT_EQ(lines[0]["method"], "GET");
    // The path keeps its percent-encoding as sent, and the query is stored apart from it without
    // the question mark.
    EXPECT_EQ(lines[0]["path"],
              "/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/Viewer.json");
    EXPECT_EQ(lines[0]["query"], "p=12345678901234");
    EXPECT_EQ(lines[0]["status"], 200);
    // Without a matching fault rule the key is absent rather than empty.
    EXPECT_FALSE(lines[0].contains("fault"));

    EXPECT_EQ(lines[1]["path"], "/functions/viewerGetClassroomList");
    // A valid token is reduced to the uid it was made for; the forged one on the next request
    // becomes "invalid".
    EXPECT_EQ(lines[1]["headers"]["authorization"], "s-budi");
    EXPECT_EQ(lines[1]["headers"]["content-type"], "application/json");
    // The body is stored as a string, so it is parsed before comparing and spacing does not
    // matter.
    EXPECT_EQ(json::parse(lines[1]["body"].get<std::string>()), (json{{"data", json::object()}}));
    EXPECT_EQ(lines[2]["headers"]["authorization"], "invalid");
    EXPECT_EQ(lines[2]["status"], 401);

    // Status 0 marks a request whose answer was never sent, and the fault field repeats the rule
    // as it was given.
    EXPECT_EQ(lines[3]["status"], 0);
    EXPECT_EQ(lines[3]["fault"], "function:viewerGetSceneDemo=drop");

    json sign_in_body = json::parse(lines[4]["body"].get<std::string>());
    // Only the token is replaced, by its "sub" value g-rina; the rest of the form string stays as
    // sent.
    EXPECT_EQ(sign_in_body["postBody"], "id_token=g-rina&providerId=google.com");
    EXPECT_EQ(lines[4]["status"], 200);
    EXPECT_EQ(lines[5]["body"], "grant_type=refresh_token&refresh_token=%3Credacted%3E");

    // No credential reaches the journal.
    for (const std::string& secret :
         {budi, google, refresh, signed_in.json["idToken"].get<std::string>()}) {
        // The search runs over the raw text, so a credential in any field is found, including the
        // idToken that appeared only in an answer.
        EXPECT_EQ(text.find(secret), std::string::npos);
    }
    // With an error_code, remove_all reports a failure there instead of throwing, so leftover
    // files cannot fail the test.
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

TEST(Journal, HeadersAreSortedByNameWithRepeatsJoined) {
    auto dir = TestBackend::NewTempDir("journal");
    auto file = dir / "journal.jsonl";
    TestBackend backend({}, file);
    // Sent as raw bytes so that the spelling, order and repeats of the headers are exactly these;
    // a client library would add headers of its own.
    std::string answer = RawExchange(backend.Port(),
                                     "GET /storage/orvana-lab/ServerStatus.json HTTP/1.1\r\n"
                                     "Host: local\r\nX-B: 1\r\nX-A: a\r\nx-b: 2\r\nX-B: 3\r\n"
                                     "Connection: close\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;

    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // ordered_json keeps the keys in file order. Plain json sorts them while parsing and would
    // hide an unsorted journal.
    auto headers = nlohmann::ordered_json::parse(line)["headers"];
    std::vector<std::string> names;
    for (const auto& [name, value] : headers.items())
        names.push_back(name);
    // Six header lines give four names: x-b and X-B differ only in case and are joined, with their
    // values in the order sent.
    EXPECT_EQ(names, (std::vector<std::string>{"connection", "host", "x-a", "x-b"}));
    EXPECT_EQ(headers["x-b"], "1, 2, 3");
    EXPECT_EQ(headers["x-a"], "a");
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

TEST(Journal, ManyClientsAtOnceHaveEveryLineNumberedInFileOrder) {
    auto dir = TestBackend::NewTempDir("journal");
    auto file = dir / "journal.jsonl";
    constexpr int kClients = 8;
    constexpr int kRequests = 25;
    {
        // The inner block destroys the backend before the second read, which shows that stopping
        // neither adds nor loses lines.
        TestBackend backend({}, file);
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            // c is copied because the loop goes on changing it; backend can be a reference because
            // the threads are joined before it is destroyed.
            clients.emplace_back([&backend, c] {
                httplib::Client client("127.0.0.1", backend.Port());
                for (int i = 0; i < kRequests; ++i)
                    client.Get(fmt::format("/storage/missing-{}-{}.json", c, i));
            });
        }
        for (auto& client : clients)
            client.join();
        // Every answered request already has its line.
        EXPECT_EQ(ReadJournal(file).size(), std::size_t{kClients * kRequests});
    }
    // Eight clients with 25 requests each make 200 lines.
    auto lines = ReadJournal(file);
    ASSERT_EQ(lines.size(), std::size_t{kClients * kRequests});
    // Numbering and writing must happen as one step: if two threads took numbers 7 and 8 but wrote
    // in the opposite order, this would fail.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["seq"], i + 1);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

}  // namespace
}  // namespace orvana::backend::testing
