// The stand-in Google sign-in (account chooser, redirect to the viewer's loopback address, code
// exchange checked against its PKCE challenge), the internet probe page and the push channel.
#include <gtest/gtest.h>

#include <future>

#include "backend/digest.h"
#include "backend/google_oauth.h"
#include "engine/codec/base64.h"
#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

// Sends real HTTP requests to a TestBackend and checks the sign-in redirect, the code exchange,
// the probe page and the push polls. The sign-in helpers form a chain: Challenge hashes kVerifier,
// AuthPath puts the hash into the authorization request, QueryValueOf takes the code out of the
// redirect, and Exchange posts that code with a verifier. A code obtained through AuthPath can
// therefore be redeemed only with kVerifier. Tests that need a server start their own, so codes
// and push messages do not carry over between them.
constexpr const char* kVerifier = "verifier-verifier-verifier-verifier-verifier";

std::string Challenge() {
    // base64url(SHA-256(kVerifier)), computed by hand from the hex digest.
    std::string hex = Sha256Hex(kVerifier), bytes;
    // Two hex digits make one byte, so "ff" becomes 255 and the 64 digits become 32 bytes. The
    // challenge has to encode these raw bytes; encoding the hex text would give a different value.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return engine::Base64UrlEncode(bytes);
}

// Both arguments go into the path as they are: redirect must already be percent-encoded, and extra
// must start with "&".
std::string AuthPath(const std::string& extra,
                     const std::string& redirect = "http%3A%2F%2F127.0.0.1%3A5000%2F") {
    return "/oauth/v2/auth?response_type=code&client_id=viewer&redirect_uri=" + redirect +
           "&code_challenge=" + Challenge() + "&code_challenge_method=S256&state=s1" + extra;
}

// Gives the first value stored under key, or an empty string if there is none. Without a "?" the
// search gives npos, and adding 1 wraps to 0, so the whole text is parsed as a form.
std::string QueryValueOf(const std::string& location, const std::string& key) {
    for (const auto& [name, value] : ParseForm(location.substr(location.find('?') + 1))) {
        if (name == key)
            return value;
    }
    return {};
}

// Returns the ID token, or an empty string when the exchange is refused; reply_out then gives
// access to the status and error. The redirect_uri repeats AuthPath's default, so use it with
// codes requested for that address.
std::string Exchange(TestBackend& backend, const std::string& code, const std::string& verifier,
                     Reply* reply_out = nullptr) {
    Reply reply =
        backend.Post("/oauth/v2/token",
                     "grant_type=authorization_code&code=" + code + "&code_verifier=" + verifier +
                         "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2F&client_id=viewer",
                     "application/x-www-form-urlencoded");
    if (reply_out)
        *reply_out = reply;
    // ToReply leaves json null when the body is not JSON, and value() throws on anything but an
    // object, hence the check.
    return reply.json.is_object() ? reply.json.value("id_token", "") : "";
}

TEST(GoogleStandIn, TheChooserListsTheUsersAndAChoiceRedirectsWithACode) {
    TestBackend backend;
    Reply page = backend.Get(AuthPath(""));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.text.find("account="), std::string::npos);
    EXPECT_NE(page.text.find("cancel=1"), std::string::npos);

    Reply chosen = backend.Get(AuthPath("&account=s-budi"));
    // The client does not follow redirects by default, so the 302 itself arrives here. ASSERT
    // stops the test before a missing Location header would be dereferenced.
    ASSERT_EQ(chosen.status, 302);
    const std::string location = chosen.headers.find("Location")->second;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the code after it is not known in advance.
    EXPECT_EQ(location.rfind("http://127.0.0.1:5000/?code=", 0), 0u) << location;
    EXPECT_EQ(QueryValueOf(location, "state"), "s1");

    Reply cancelled = backend.Get(AuthPath("&cancel=1"));
    ASSERT_EQ(cancelled.status, 302);
    EXPECT_EQ(cancelled.headers.find("Location")->second,
              "http://127.0.0.1:5000/?error=access_denied&state=s1");
}

TEST(GoogleStandIn, RefusesRedirectsBeyondLoopbackAndMissingChallenges) {
    TestBackend backend;
    // An account is already chosen, so with a loopback address this same request would redirect.
    // Only the address is left to refuse.
    EXPECT_EQ(backend.Get(AuthPath("&account=s-budi", "https%3A%2F%2Fevil.example%2F")).status,
              400);
    // The same request as AuthPath makes, without code_challenge and code_challenge_method.
    EXPECT_EQ(backend
                  .Get("/oauth/v2/auth?response_type=code&client_id=viewer&redirect_uri="
                       "http%3A%2F%2F127.0.0.1%3A5000%2F&state=s1&account=s-budi")
                  .status,
              400);
    EXPECT_FALSE(GoogleOAuthStandIn::IsLoopbackRedirect("http://127.0.0.1.evil.example:80/"));
    EXPECT_TRUE(GoogleOAuthStandIn::IsLoopbackRedirect("http://localhost:8123/"));
}

TEST(GoogleStandIn, ACodeIsExchangedOnceAndOnlyWithItsVerifier) {
    TestBackend backend;
    // Each call goes through the chooser again and yields a new code, so the refused exchange and
    // the good one do not share a code.
    auto code_of = [&] {
        Reply chosen = backend.Get(AuthPath("&account=s-budi"));
        return QueryValueOf(chosen.headers.find("Location")->second, "code");
    };
    Reply refused;
    // The wrong verifier has 44 characters, as many as kVerifier, so its length cannot be the
    // reason for the refusal.
    EXPECT_EQ(
        Exchange(backend, code_of(), "wrong-verifier-wrong-verifier-wrong-verifier", &refused), "");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json.value("error", ""), "invalid_grant");

    const std::string code = code_of();
    const std::string id_token = Exchange(backend, code, kVerifier);
    ASSERT_FALSE(id_token.empty());
    auto identity = ReadGoogleIdToken(id_token);
    ASSERT_TRUE(identity);
    // The chooser is given the backend's user id, s-budi, while the token carries the Google
    // subject from the content file, g-budi.
    EXPECT_EQ(identity->sub, "g-budi");
    EXPECT_EQ(Exchange(backend, code, kVerifier), "");  // used once
}

TEST(GoogleStandIn, TheJournalNeverHoldsTheCodeOrVerifier) {
    // Just the two values are replaced. Field names, order and the other fields stay, so a journal
    // entry still shows what kind of request it was.
    EXPECT_EQ(GoogleOAuthStandIn::RedactBody("grant_type=authorization_code&code=abc&code_verifier="
                                             "xyz&client_id=viewer"),
              "grant_type=authorization_code&code=<redacted>&code_verifier=<redacted>&client_id="
              "viewer");
}

TEST(ProbePage, AnswersNoContent) {
    TestBackend backend;
    EXPECT_EQ(backend.Get("/generate_204").status, 204);
}

TEST(PushChannel, AMessageSentReachesAWaitingPoll) {
    TestBackend backend;
    // With wait=0 the poll returns at once, even without messages. It is made first to learn the
    // stream id, which later polls send back.
    Reply first = backend.Get("/push/v1/poll?after=0&wait=0");
    ASSERT_EQ(first.status, 200);
    const std::string stream = first.json.value("stream", "");
    EXPECT_TRUE(first.json["messages"].empty());

    // The waiting poll uses a client of its own on another thread, because the fixture's client is
    // needed for the send meanwhile.
    auto waiting = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", backend.Port());
        return ToReply(client.Get("/push/v1/poll?after=0&wait=10&stream=" + stream));
    });
    // Gives the poll time to reach the server, so that the message finds it waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Reply sent = backend.Post(
        "/push/v1/send",
        R"({"data":{"NotifTitle_New lesson":"Body","Button_Open#Primary":"OpenURL_https://example.org"}})",
        "application/json");
    ASSERT_EQ(sent.status, 200) << sent.text;
    Reply got = waiting.get();
    ASSERT_EQ(got.json["messages"].size(), 1u) << got.text;
    EXPECT_EQ(got.json["messages"][0]["seq"], sent.json["seq"]);
    // The data keep the sender's order.
    EXPECT_NE(
        got.text.find(
            R"({"NotifTitle_New lesson":"Body","Button_Open#Primary":"OpenURL_https://example.org"})"),
        std::string::npos)
        << got.text;
    // A later poll after that number waits for the next one.
    Reply after =
        backend.Get("/push/v1/poll?after=" + sent.json["seq"].dump() + "&wait=0&stream=" + stream);
    // The number in after is exclusive: asking after the message's own seq does not return that
    // message again.
    EXPECT_TRUE(after.json["messages"].empty());
}

TEST(PushChannel, RefusesPayloadsThatAreNotSmallObjectsOfStrings) {
    TestBackend backend;
    // In turn: a value that is not a string, data that is not an object, no data at all, and a
    // value of 4096 characters. The last body is far below the fixture's limit of 256 * 1024
    // bytes, so it is the push channel's own size check that answers 400.
    for (const std::string& body :
         {std::string(R"({"data":{"a":1}})"), std::string(R"({"data":"text"})"),
          std::string(R"({"nodata":{}})"),
          R"({"data":{"k":")" + std::string(4096, 'x') + R"("}})"}) {
        EXPECT_EQ(backend.Post("/push/v1/send", body, "application/json").status, 400)
            << body.substr(0, 40);
    }
}

}  // namespace
}  // namespace orvana::backend::testing
