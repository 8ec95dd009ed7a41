// The installed-application sign-in: the authorization address it opens, the state check of the
// loopback redirect, the code exchange with the PKCE verifier, and the account it hands over.
#include "engine/account/google_sign_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/base64.h"
#include "engine/core/log.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/services/url_opener.h"

namespace engine {
namespace {

// A connection to the loopback port; -1 when nobody listens there.
int ConnectToLoopback(int port) {
    // The caller owns the returned descriptor and has to close it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Address and port go into the structure in network byte order, hence htonl and htons.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The browser's side: one GET of the redirect address with this query.
void Redirect(int port, const std::string& query) {
    // The kernel completes a connection to a listening port before the program accepts it. A
    // single-threaded test can therefore connect, send and close here, and let the sign-in read
    // the request in later polls.
    const int fd = ConnectToLoopback(port);
    // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
    // checks.
    ASSERT_GE(fd, 0);
    const std::string request = "GET /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would end the whole
    // test process.
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// Three parts joined by dots: header, claims and an empty signature. The tests that use it are
// thus about the claims and not about a signature.
std::string IdToken(const std::string& payload) {
    return Base64UrlEncode(R"({"alg":"none"})") + "." + Base64UrlEncode(payload) + ".";
}

// Whole seconds since the epoch, the unit in which a token's iat and exp are written.
long long UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The claims Google gives the client "client 1": issued now, valid for an hour; `change` bends one.
std::string Claims(const std::function<void(nlohmann::json&)>& change = {}) {
    nlohmann::json claims = {{"iss", "https://accounts.google.com"},
                             {"aud", "client 1"},
                             {"sub", "42"},
                             {"email", "a@example.org"},
                             {"name", "Ani Putri"},
                             {"family_name", "Putri"},
                             {"picture", "p.png"},
                             {"iat", UnixNow()},
                             {"exp", UnixNow() + 3600}};
    // An empty std::function is false, so a call without an argument keeps the defaults. The
    // change runs last and can replace a claim or erase it.
    if (change)
        change(claims);
    return claims.dump();
}

// Plays the browser, the token endpoint and the clock around one sign-in object. Start opens the
// authorization address, the tests read the port and state back from it, Redirect answers as the
// browser would, and Run moves both sides on. Member order matters: sign_in holds a pointer to
// opener, so opener is declared first and destroyed after it.
struct GoogleSignInTest : testing::Test {
    FakeTransport* fake = &FakeTransport::Install();
    HeadlessUrlOpener opener;
    LoopbackGoogleSignIn sign_in{
        [] {
            // The 60 is the waiting limit in seconds that the timeout test below counts against.
            return OAuthSettings{"https://id.example.org/auth", "https://id.example.org/token", 60};
        },
        &opener};
    // Both stay empty until the matching callback runs, so a test can tell "not reported yet" from
    // an empty report.
    std::optional<GoogleAccount> account;
    std::optional<std::string> failure;
    // A made-up time in seconds that only Run advances, so a minute of waiting costs no real
    // minute.
    double now = 0;

    ~GoogleSignInTest() override { Http::SetTransport(nullptr); }

    void Start() {
        sign_in.SignIn(
            "client 1", [this](const GoogleAccount& a) { account = a; },
            [this](const std::string& e) { failure = e; });
        // Exactly one address may have been opened, so a test that starts a second sign-in must
        // first put a fresh opener in place.
        ASSERT_EQ(opener.Opened().size(), 1u);
    }
    std::string Opened(std::string_view key) const {
        const std::string& url = opener.Opened().back();
        return QueryValue(url.substr(url.find('?') + 1), key);
    }
    int Port() const {
        const std::string redirect = Opened("redirect_uri");
        return std::stoi(redirect.substr(redirect.rfind(':') + 1));
    }
    // HTTP is polled before the sign-in. A request sent during sign_in.Poll gets its reply in the
    // next frame at the earliest, so a complete exchange needs a few frames.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Http::Poll(0);
            now += 1.0 / 60;
            sign_in.Poll(now);
        }
    }
};

TEST_F(GoogleSignInTest, TheRightStateExchangesTheCodeWithTheVerifier) {
    // The token can be pasted into the JSON unescaped, since base64url text and dots contain no
    // quotes or backslashes.
    fake->ReplyToUrl("https://id.example.org/token",
                     FakeReply::Ok(R"({"id_token":")" + IdToken(Claims()) + R"("})"));
    Start();
    EXPECT_EQ(Opened("client_id"), "client 1");
    EXPECT_EQ(Opened("code_challenge_method"), "S256");
    EXPECT_EQ(Opened("response_type"), "code");
    EXPECT_EQ(Opened("redirect_uri"), "http://127.0.0.1:" + std::to_string(Port()) + "/");
    Redirect(Port(), "code=one-time&state=" + Opened("state"));
    Run(4);
    ASSERT_TRUE(account) << failure.value_or("");
    EXPECT_EQ(account->Id, "42");
    EXPECT_EQ(account->Email, "a@example.org");
    EXPECT_EQ(account->DisplayName, "Ani Putri");
    EXPECT_EQ(account->FamilyName, "Putri");
    EXPECT_EQ(account->PhotoUrl, "p.png");
    // An ASSERT, because the next line indexes the first request.
    ASSERT_EQ(fake->Requests().size(), 1u);
    const std::string body = fake->Requests()[0]->Body();
    EXPECT_EQ(QueryValue(body, "code"), "one-time");
    EXPECT_EQ(QueryValue(body, "grant_type"), "authorization_code");
    // The opened address carried only the challenge. Hashing the verifier sent with the code must
    // give that same challenge, which ties the exchange to the sign-in that began it.
    EXPECT_EQ(PkceParameters::ChallengeFor(QueryValue(body, "code_verifier")),
              Opened("code_challenge"));
    EXPECT_FALSE(sign_in.InProgress());
}

TEST_F(GoogleSignInTest, RedirectsEndTheSignInAsTheirQuerySays) {
    struct Case {
        const char* name;
        std::string query;  // "STATE" is replaced by the right state
        std::string failure;
    };
    // A refusal by the user has its own code, apart from other errors. It is spelled out as a
    // literal here, so a changed value would fail the test.
    const Case cases[] = {
        {"cancelled", "error=access_denied&state=STATE", "12501"},
        {"other error", "error=server_error&state=STATE",
         std::string(GoogleSignInErrors::ExchangeFailed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failure.reset();
        // Start expects one opened address in total. Assigning a new opener empties the list while
        // the object stays where sign_in points.
        opener = HeadlessUrlOpener();
        Start();
        std::string query = c.query;
        // The state is known only once Start has opened the address, so the placeholder is filled
        // in afterwards.
        if (auto at = query.find("STATE"); at != std::string::npos)
            query.replace(at, 5, Opened("state"));
        Redirect(Port(), query);
        Run(3);
        // "none" makes a missing report a readable mismatch instead of a read from an empty
        // optional.
        EXPECT_EQ(failure.value_or("none"), c.failure);
        EXPECT_FALSE(account);
    }
    // No code was ever exchanged.
    EXPECT_TRUE(fake->Requests().empty());
}

// Any local program can reach the loopback port: a redirect that does not carry this sign-in's
// state, or a connection that never sends one, neither ends the sign-in nor blocks the browser's.
TEST_F(GoogleSignInTest, StrangersOnTheLoopbackPortAreIgnoredWhileTheSignInWaits) {
    std::vector<std::string> logged;
    Log::SetSink([&logged](LogLevel, std::string_view text) { logged.emplace_back(text); });
    fake->ReplyToUrl("https://id.example.org/token",
                     FakeReply::Ok(R"({"id_token":")" + IdToken(Claims()) + R"("})"));
    Start();
    // This connection comes first and sends nothing. It stays open while the later ones are
    // served, so a sign-in that waited for it to speak would get stuck.
    const int idle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(Port()));
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // One redirect with a wrong state and one with no state at all.
    for (const char* forged : {"code=one-time&state=forged", "code=one-time"}) {
        Redirect(Port(), forged);
        Run(3);
    }
    EXPECT_FALSE(failure) << failure.value_or("");
    EXPECT_TRUE(sign_in.InProgress());
    // One entry for each forged redirect; the silent connection adds none.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("ignored"), std::string::npos) << logged[0];
    EXPECT_TRUE(fake->Requests().empty()) << "no forged code was exchanged";
    // The same sign-in, with its original state, still completes after the forged attempts.
    Redirect(Port(), "code=one-time&state=" + Opened("state"));
    Run(4);
    ::close(idle);
    // The sink refers to the local list, so it is removed before that list goes away.
    Log::SetSink({});
    ASSERT_TRUE(account) << failure.value_or("");
    EXPECT_EQ(account->Id, "42");
}

// The ID token is checked as an OpenID client checks one from its token endpoint.
TEST_F(GoogleSignInTest, AnExpiredIdTokenOrOneForAnotherClientOrIssuerIsRefused) {
    struct Case {
        const char* name;
        // Bends one claim of an otherwise acceptable token, so a refusal can be traced to that
        // claim.
        std::function<void(nlohmann::json&)> change;
    };
    const Case cases[] = {
        {"expired a year ago", [](nlohmann::json& c) { c["exp"] = UnixNow() - 365 * 86400; }},
        {"no expiry", [](nlohmann::json& c) { c.erase("exp"); }},
        {"another client", [](nlohmann::json& c) { c["aud"] = "someone else"; }},
        {"another issuer", [](nlohmann::json& c) { c["iss"] = "https://evil.example.org"; }},
        {"no issuer", [](nlohmann::json& c) { c.erase("iss"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failure.reset();
        account.reset();
        opener = HeadlessUrlOpener();
        // Each case uses up its own reply. The exchange itself succeeds with a 200, and the
        // refusal comes from reading the token.
        fake->ReplyToUrl("https://id.example.org/token",
                         FakeReply::Ok(R"({"id_token":")" + IdToken(Claims(c.change)) + R"("})"));
        Start();
        Redirect(Port(), "code=one-time&state=" + Opened("state"));
        Run(4);
        EXPECT_FALSE(account);
        EXPECT_EQ(failure.value_or("none"), GoogleSignInErrors::ExchangeFailed);
    }
    // The other form of Google's issuer, and an audience list that names the client, are fine.
    failure.reset();
    opener = HeadlessUrlOpener();
    fake->ReplyToUrl("https://id.example.org/token",
                     FakeReply::Ok(R"({"id_token":")" + IdToken(Claims([](nlohmann::json& c) {
                                       c["iss"] = "accounts.google.com";
                                       // Two plain strings in braces become a JSON array, not an
                                       // object, so this is an audience list.
                                       c["aud"] = {"other", "client 1"};
                                   })) +
                                   R"("})"));
    Start();
    Redirect(Port(), "code=one-time&state=" + Opened("state"));
    Run(4);
    EXPECT_TRUE(account) << failure.value_or("");
}

TEST_F(GoogleSignInTest, NoRedirectWithinTheLimitTimesOut) {
    Start();
    // 59 * 60 frames of 1/60 second make 59 seconds, just inside the limit of 60. The 70 frames
    // below add about 1.17 seconds and cross it.
    Run(59 * 60);
    EXPECT_FALSE(failure);
    Run(70);
    EXPECT_EQ(failure.value_or(""), GoogleSignInErrors::TimedOut);
}

TEST_F(GoogleSignInTest, CancelEndsTheWaitAsACancelledSignInAndClosesThePort) {
    Start();
    const int port = Port();
    sign_in.Cancel();
    // Cancel reports through the failure callback inside the call, before any poll.
    EXPECT_EQ(failure.value_or(""), GoogleSignInErrors::Cancelled);
    EXPECT_FALSE(sign_in.InProgress());
    // The browser's late redirect finds nobody listening, and nothing more is reported.
    failure.reset();
    EXPECT_LT(ConnectToLoopback(port), 0);
    // With no sign-in running, a further Cancel reports nothing.
    sign_in.Cancel();
    Run(4);
    EXPECT_FALSE(failure);
    EXPECT_FALSE(account);
}

TEST(UrlOpener, OpensOnlyWebAndStoreAddresses) {
    HeadlessUrlOpener opener;
    EXPECT_TRUE(opener.Open("https://example.org/"));
    EXPECT_TRUE(opener.Open("market://details?id=x"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_FALSE(opener.Open("javascript:alert(1)"));
    // Refused addresses are not recorded either, so only the two accepted ones count.
    EXPECT_EQ(opener.Opened().size(), 2u);
}

}  // namespace
}  // namespace engine
