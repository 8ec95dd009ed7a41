// Credentials written as "<redacted>": in any text, in the log file and in the engine log.
#include "src/logging/redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/file_io.h"
#include "src/logging/log_handler.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

constexpr const char* kJwt =
    "eyJhbGciOiJSUzI1NiIsImtpZCI6IjEifQ.eyJ1c2VyX2lkIjoiYWJjIn0.c2lnbmF0dXJlLXBhcnQ";

class RedactionTest : public ::testing::Test {
protected:
    void TearDown() override { Redaction::ClearSecrets(); }
};

TEST_F(RedactionTest, ReplacesBearerTokensJwtsAndRegisteredSecrets) {
    Redaction::AddSecret("logger-secret-1");
    Redaction::AddSecret("abc");  // too short to register
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"Authorization: Bearer abc.DEF-123_x", "Authorization: Bearer <redacted>"},
        {"authorization: bearer\ttok/en+=", "authorization: bearer\t<redacted>"},
        {"Bearer ", "Bearer "},
        {"Bearer\n", "Bearer\n"},
        {std::string("token=") + kJwt + " end", "token=<redacted> end"},
        {std::string("{\"id_token\":\"") + kJwt + "\"}", "{\"id_token\":\"<redacted>\"}"},
        {"posted with logger-secret-1 twice logger-secret-1",
         "posted with <redacted> twice <redacted>"},
        {"abc stays", "abc stays"},
        {"eyJ alone, eyJabc.def and keyJabc.def.ghi stay",
         "eyJ alone, eyJabc.def and keyJabc.def.ghi stay"},
        {"Load Scene HTTP Error : 404", "Load Scene HTTP Error : 404"},
        {"GET http://user:secret@host:8080/storage/a@b.json?x=y@z",
         "GET http://<redacted>@host:8080/storage/a@b.json?x=y@z"},
        {"\"https://tok%40en@cdn.example\" and ftp://u@[::1]/ and https://plain.example/@x",
         "\"https://<redacted>@cdn.example\" and ftp://<redacted>@[::1]/ and "
         "https://plain.example/@x"},
        {"mail user@example.org, http://@host/", "mail user@example.org, http://@host/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Redact(c.text), c.expected) << c.text;

    Redaction::RemoveSecret("logger-secret-1");
    EXPECT_EQ(Redact("logger-secret-1"), "logger-secret-1");
}

TEST_F(RedactionTest, TheLogFileAndItsObserverNeverSeeASecret) {
    testing::TempDataDirectory data;
    Redaction::AddSecret("refresh-token-xyz");
    LogHandler::WriteLogBreakpoint(std::string("Bearer ") + kJwt);
    LogHandler::WriteToViewerLog("refresh-token-xyz");
    const std::string expected = "\nBreakpoint : Bearer <redacted>\n<redacted>";
    EXPECT_EQ(engine::ReadWholeFile(LogHandler::LogFilePath()), expected);
    EXPECT_EQ(data.logged,
              (std::vector<std::string>{"\nBreakpoint : Bearer <redacted>\n", "<redacted>"}));
}

TEST_F(RedactionTest, TheRedactingSinkCleansEngineLogMessages) {
    std::vector<std::string> seen;
    engine::Log::SetSink(Redaction::RedactingLogSink(
        [&](engine::LogLevel, std::string_view text) { seen.emplace_back(text); }));
    engine::Log::Warning(std::string("token ") + kJwt);
    engine::Log::SetSink({});
    EXPECT_EQ(seen, std::vector<std::string>{"token <redacted>"});
}

TEST_F(RedactionTest, KeepsOnlyTheNewestSecrets) {
    for (std::size_t i = 0; i <= Redaction::kMaxSecrets; ++i)
        Redaction::AddSecret("secret-number-" + std::to_string(i));
    EXPECT_EQ(Redact("secret-number-0"), "secret-number-0") << "the oldest was dropped";
    EXPECT_EQ(Redact("secret-number-1"), "<redacted>");
    EXPECT_EQ(Redact("secret-number-" + std::to_string(Redaction::kMaxSecrets)), "<redacted>");
}

}  // namespace
}  // namespace orvana
