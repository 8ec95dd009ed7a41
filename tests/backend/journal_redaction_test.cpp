// Tokens never reach the journal, wherever a request carries them and whether or not its body
// parses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "backend/auth_service.h"
#include "backend/token_redaction.h"
#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

std::string SubjectOf(std::string_view token) {
    auto identity = ReadGoogleIdToken(token);
    return identity ? identity->sub : "invalid";
}

TEST(TokenRedaction, RedactsTokenShapesAndTokenFieldsInAnyText) {
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJzLWJ1ZGkifQ.c2lnbmF0dXJl-_x";
    const std::string google = UnsignedGoogleToken({{"sub", "g-rina"}});
    const std::string minted(64, 'a');
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"log " + jwt + " end", "log <redacted> end"},
        {"[" + google + "]", "[<redacted>]"},
        {"token " + minted, "token <redacted>"},
        {"grant_type=refresh_token&refresh_token=abc",
         "grant_type=refresh_token&refresh_token=%3Credacted%3E"},
        {"p=1&access_token=xyz&q=2", "p=1&access_token=%3Credacted%3E&q=2"},
        {"id_token=" + google + "&providerId=google.com", "id_token=g-rina&providerId=google.com"},
        {"id_token=not-a-token", "id_token=invalid"},
        // JSON that does not parse, or is nested too deep to be read.
        {R"({"grant_type": "refresh_token", "refresh_token": "abc", )",
         R"({"grant_type": "refresh_token", "refresh_token": "<redacted>", )"},
        {R"([[[[{"idToken":"a\"b","x":1}]]]])", R"([[[[{"idToken":"<redacted>","x":1}]]]])"},
        {R"({"refreshToken": "abcdef)", R"({"refreshToken": "<redacted>)"},
        // A JSON text posted inside a JSON string.
        {R"({"log_text":"{\"refresh_token\":\"abc\"}"})",
         R"({"log_text":"{\"refresh_token\":\"<redacted>\"}"})"},
        // Look-alikes stay.
        {"my_refresh_token=abc refresh_token", "my_refresh_token=abc refresh_token"},
        {"eyes.are.blue " + std::string(63, 'a') + " x" + minted,
         "eyes.are.blue " + std::string(63, 'a') + " x" + minted},
        {R"({"refresh_token": 5})", R"({"refresh_token": 5})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactTokens(c.text, SubjectOf), c.expected) << c.text;
}

TEST(TokenRedaction, JournalHoldsNoTokenFromQueriesOrUnreadableBodies) {
    auto dir = TestBackend::NewTempDir("redaction");
    auto file = dir / "journal.jsonl";
    TestBackend backend({}, file);
    std::string google = UnsignedGoogleToken({{"sub", "g-budi"}});
    Reply signed_in =
        backend.Post("/auth/v1/accounts:signInWithIdp",
                     json{{"postBody", "id_token=" + google + "&providerId=google.com"}}.dump(),
                     "application/json");
    ASSERT_EQ(signed_in.status, 200);
    std::string refresh = signed_in.json["refreshToken"];
    std::string id_token = signed_in.json["idToken"];

    backend.Post("/auth/v1/token", R"({"grant_type":"refresh_token","refresh_token":")" + refresh,
                 "application/json");
    backend.Post(
        "/auth/v1/token",
        std::string(100, '[') + R"({"refresh_token":")" + refresh + R"("})" + std::string(100, ']'),
        "application/json");
    backend.Post("/auth/v1/token?grant_type=refresh_token&refresh_token=" + refresh, "",
                 "application/x-www-form-urlencoded");
    backend.Call("viewerPostLog", {{"log_text", "signed in with " + id_token + ", " + refresh}},
                 id_token);
    backend.Get("/storage/orvana-lab/ServerStatus.json?token=" + id_token,
                {{"X-Debug", "Bearer " + id_token}});

    std::ifstream in(file);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    for (const std::string& secret : {google, refresh, id_token})
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

}  // namespace
}  // namespace orvana::backend::testing
