// The sign-in calls: exchanging a Google ID token for the account's tokens, refreshing them,
// and refusing what is not a proper request.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/digest.h"
#include "engine/codec/base64.h"
#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

// Signs in over HTTP with unsigned Google tokens and checks the replies, the claims and what
// reaches the disk. SignIn packs the Google token as a form string inside a JSON body; its reply
// carries an idToken, which PayloadOf opens or backend.Call presents, and a refreshToken, which is
// posted to the token path for a new ID token. Expected names and ids come from the fixture's
// content file. Accounts made by a sign-in last as long as their backend, so calls within one test
// build on each other, while separate tests do not.
Reply SignIn(TestBackend& backend, const std::string& google_token) {
    json body = {{"postBody", "id_token=" + google_token + "&providerId=google.com"},
                 {"requestUri", "http://localhost"},
                 {"returnIdpCredential", true},
                 {"returnSecureToken", true}};
    return backend.Post("/auth/v1/accounts:signInWithIdp?key=local", body.dump(),
                        "application/json");
}

// Takes the part between the two dots and leaves the signature unchecked: for "aa.bb.cc" the dots
// are at 2 and 5, giving substr(3, 2), "bb". Text that cannot be decoded is parsed as "null", so
// the result is JSON null.
json PayloadOf(const std::string& token) {
    auto first = token.find('.');
    auto second = token.find('.', first + 1);
    return json::parse(
        engine::Base64Decode(token.substr(first + 1, second - first - 1)).value_or("null"));
}

// Anyone who reaches the port can sign in as anyone, so only loopback is served by default.
TEST(SignIn, AddressesBeyondLoopbackAreServedOnlyOnPurpose) {
    // All of 127.x.x.x counts, as do both spellings of the IPv6 loopback address, and localhost in
    // upper or lower case.
    for (const char* host :
         {"127.0.0.1", "127.42.0.9", "::1", "0:0:0:0:0:0:0:1", "localhost", "LocalHost"}) {
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"0.0.0.0", "::", "192.168.1.20", "128.0.0.1", "::ffff:127.0.0.1",
                             "example.org", "localhost.example.org", "127.0.0.1 ", ""}) {
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
    }

    // TestBackend is not used, because here the server's constructor is expected to throw. The
    // folder therefore has to be removed by hand at the end.
    auto data = MakeFixtureData();
    BackendOptions options;
    options.data_dir = data;
    options.host = "0.0.0.0";
    // Written as try and catch so that the text can be checked too: it has to name the option that
    // permits such an address.
    try {
        BackendServer refused(options);
        ADD_FAILURE() << "a server for 0.0.0.0 was made";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("--accept-unsigned-google-tokens"),
                  std::string::npos)
            << error.what();
    }
    options.accept_unsigned_google_tokens = true;
    EXPECT_NO_THROW(BackendServer accepted(options));
    std::error_code error;
    // This overload reports through error instead of throwing, so a failed clean-up does not fail
    // the test.
    std::filesystem::remove_all(data, error);
}

TEST(SignIn, GoogleTokenOfAContentAccountGivesItsTokens) {
    TestBackend backend;
    // The name differs from the content file's on purpose, to show which one is used. The picture
    // has no counterpart there, so the token's is returned.
    Reply reply = SignIn(backend, UnsignedGoogleToken({{"sub", "g-budi"},
                                                       {"email", "budi@example.org"},
                                                       {"name", "Budi S."},
                                                       {"picture", "http://pictures/budi.png"}}));
    ASSERT_EQ(reply.status, 200) << reply.text;
    const json& r = reply.json;
    EXPECT_EQ(r["localId"], "s-budi");
    EXPECT_EQ(r["email"], "budi@example.org");
    EXPECT_EQ(r["displayName"], "Budi");  // the content file's name wins
    EXPECT_EQ(r["photoUrl"], "http://pictures/budi.png");
    // The lifetime is sent as a string, not as a number, and clients read it that way.
    EXPECT_EQ(r["expiresIn"], "3600");
    EXPECT_EQ(r["isNewUser"], false);
    EXPECT_EQ(r["providerId"], "google.com");
    ASSERT_TRUE(r["refreshToken"].is_string());

    json claims = PayloadOf(r["idToken"]);
    EXPECT_EQ(claims["sub"], "s-budi");
    EXPECT_EQ(claims["user_id"], "s-budi");
    EXPECT_EQ(claims["email"], "budi@example.org");
    EXPECT_EQ(claims["aud"], "orvana-lab-local");
    EXPECT_EQ(claims["iss"], "https://securetoken.google.com/orvana-lab-local");
    // Comparing the difference keeps the test independent of the clock, and it has to agree with
    // expiresIn above.
    EXPECT_EQ(claims["exp"].get<std::int64_t>() - claims["iat"].get<std::int64_t>(), 3600);

    Reply list = backend.Call("viewerGetClassroomList", json::object(), r["idToken"]);
    EXPECT_EQ(list.status, 200) << list.text;
    // Budi is a member of c-open only, so exactly one classroom is listed.
    EXPECT_EQ(list.json["result"]["classroom_list"].size(), 1u);
}

TEST(SignIn, NewGoogleAccountsAreCreatedOnceAndMatchedByEmailOtherwise) {
    TestBackend backend;
    // Neither the subject nor the address is in the content file, so the first sign-in creates an
    // account and the second finds it again.
    std::string token =
        UnsignedGoogleToken({{"sub", "g-new"}, {"email", "new@example.org"}, {"name", "Nia"}});
    Reply first = SignIn(backend, token);
    Reply second = SignIn(backend, token);
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.json["isNewUser"], true);
    EXPECT_EQ(second.json["isNewUser"], false);
    EXPECT_EQ(first.json["localId"], second.json["localId"]);
    EXPECT_EQ(first.json["localId"].get<std::string>().size(), 28u);
    EXPECT_EQ(first.json["displayName"], "Nia");
    Reply list = backend.Call("viewerGetClassroomList", json::object(), second.json["idToken"]);
    // An account without classrooms gets an empty array, not null or a missing field.
    EXPECT_EQ(list.json["result"]["classroom_list"], json::array()) << list.text;

    // Dewi's content entry has no Google subject; her e-mail address finds her.
    Reply dewi =
        SignIn(backend, UnsignedGoogleToken({{"sub", "g-dewi"}, {"email", "DEWI@example.org"}}));
    EXPECT_EQ(dewi.json["localId"], "s-dewi") << dewi.text;
    // There is no address this time. It works only because the sign-in before it linked g-dewi to
    // her account, so the two calls cannot be swapped.
    EXPECT_EQ(SignIn(backend, UnsignedGoogleToken({{"sub", "g-dewi"}})).json["localId"], "s-dewi");
}

TEST(SignIn, RefreshGivesAFreshIdTokenForTheSameAccount) {
    TestBackend backend;
    // The subject alone is enough for an account that the content file links to it.
    Reply signed_in = SignIn(backend, UnsignedGoogleToken({{"sub", "g-rina"}}));
    std::string refresh = signed_in.json["refreshToken"];
    Reply form = backend.Post("/auth/v1/token?key=local",
                              "grant_type=refresh_token&refresh_token=" + refresh,
                              "application/x-www-form-urlencoded");
    ASSERT_EQ(form.status, 200) << form.text;
    EXPECT_EQ(form.json["user_id"], "s-rina");
    // A refresh does not replace the refresh token: the same one comes back and is used again
    // further down.
    EXPECT_EQ(form.json["refresh_token"], refresh);
    EXPECT_EQ(form.json["expires_in"], "3600");
    EXPECT_EQ(form.json["token_type"], "Bearer");
    EXPECT_EQ(form.json["project_id"], "orvana-lab-local");
    EXPECT_EQ(form.json["access_token"], form.json["id_token"]);
    EXPECT_EQ(PayloadOf(form.json["id_token"])["sub"], "s-rina");
    EXPECT_EQ(backend.Call("viewerGetClassroomList", json::object(), form.json["id_token"]).status,
              200);

    // The same path accepts JSON as well as a form, and it works without the key parameter.
    Reply as_json = backend.Post(
        "/auth/v1/token", json{{"grant_type", "refresh_token"}, {"refresh_token", refresh}}.dump(),
        "application/json");
    EXPECT_EQ(as_json.json["user_id"], "s-rina") << as_json.text;
}

TEST(SignIn, MalformedRequestsAreRefusedWithTheServiceErrorShape) {
    TestBackend backend;
    // A token that would be accepted, so that in the case using it the provider is the only thing
    // wrong.
    std::string good = UnsignedGoogleToken({{"sub", "g-budi"}});
    struct Case {
        std::string path;
        std::string body;
        std::string message;
    };
    // Among the bad tokens, one cannot be split or decoded as a token and one is well formed but
    // has no sub; both get the same message.
    const Case cases[] = {
        {"accounts:signInWithIdp", "not json", "INVALID_JSON_PAYLOAD"},
        {"accounts:signInWithIdp", R"({"requestUri": "x"})", "MISSING_OR_INVALID_POST_BODY"},
        {"accounts:signInWithIdp",
         json{{"postBody", "id_token=" + good + "&providerId=facebook.com"}}.dump(),
         "INVALID_PROVIDER_ID : Provider Id is not supported."},
        {"accounts:signInWithIdp", R"({"postBody": "id_token=abc&providerId=google.com"})",
         "INVALID_IDP_RESPONSE : Unable to parse Google id_token"},
        {"accounts:signInWithIdp",
         json{{"postBody",
               "id_token=" + UnsignedGoogleToken({{"email", "a@b"}}) + "&providerId=google.com"}}
             .dump(),
         "INVALID_IDP_RESPONSE : Unable to parse Google id_token"},
        {"token", "refresh_token=abc", "MISSING_GRANT_TYPE"},
        {"token", "grant_type=password&refresh_token=abc", "INVALID_GRANT_TYPE"},
        {"token", "grant_type=refresh_token", "MISSING_REFRESH_TOKEN"},
        {"token", "grant_type=refresh_token&refresh_token=abc", "INVALID_REFRESH_TOKEN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.body);
        // The form bodies are labelled application/json too, and their fields must still be read:
        // grant_type=password has to give INVALID_GRANT_TYPE, not a JSON error.
        Reply reply = backend.Post("/auth/v1/" + c.path, c.body, "application/json");
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.json["error"]["code"], 400);
        EXPECT_EQ(reply.json["error"]["message"], c.message);
        EXPECT_EQ(reply.json["error"]["status"], "INVALID_ARGUMENT");
    }
    // An unknown action and a GET on a path that takes POST are both answered with 404, not with
    // the error shape above.
    EXPECT_EQ(backend.Post("/auth/v1/accounts:delete", "{}", "application/json").status, 404);
    EXPECT_EQ(backend.Get("/auth/v1/token").status, 404);
}

TEST(SignIn, GoogleTokensThatExpiredOrBelongToOthersDoNotSignIn) {
    const std::int64_t now = AuthService::NowSeconds();
    struct Case {
        const char* what;
        json claims;
        const char* message;  // after "INVALID_IDP_RESPONSE : "; empty: signs in
    } cases[] = {
        {"expired a year ago",
         {{"exp", now - 365 * 24 * 3600}},
         "The Google id_token has expired."},
        {"expired a moment ago", {{"exp", now - 1}}, "The Google id_token has expired."},
        {"without an expiry", {{"exp", nullptr}}, "The Google id_token has no expiry time."},
        {"an expiry that is not a number",
         {{"exp", "tomorrow"}},
         "The Google id_token has no expiry time."},
        {"for another application",
         {{"aud", "someone-else.apps.googleusercontent.com"}},
         "The Google id_token was issued to another application."},
        {"for nobody",
         {{"aud", nullptr}},
         "The Google id_token was issued to another application."},
        {"from another issuer",
         {{"iss", "https://accounts.example.org"}},
         "The Google id_token was not issued by Google."},
        {"from this sign-in service",
         {{"iss", "https://securetoken.google.com/orvana-lab-local"}},
         "The Google id_token was not issued by Google."},
        {"from Google without the scheme", {{"iss", "accounts.google.com"}}, ""},
        {"for several applications, the viewer among them",
         {{"aud", {"another", "orvana-viewer-local"}}},
         ""},
        {"for another client id this server takes",
         {{"aud", "1234-abcd.apps.googleusercontent.com"}},
         ""},
    };
    TestBackend backend({}, {}, [](BackendOptions& options) {
        options.google_client_ids = {"orvana-viewer-local", "1234-abcd.apps.googleusercontent.com"};
    });
    for (const auto& c : cases) {
        json claims = c.claims;
        claims["sub"] = "g-budi";
        Reply reply = SignIn(backend, UnsignedGoogleToken(claims));
        if (*c.message) {
            EXPECT_EQ(reply.status, 400) << c.what;
            EXPECT_EQ(reply.json["error"]["message"],
                      std::string("INVALID_IDP_RESPONSE : ") + c.message)
                << c.what;
            EXPECT_FALSE(reply.json.contains("idToken")) << c.what;
        } else {
            EXPECT_EQ(reply.status, 200) << c.what << ": " << reply.text;
            EXPECT_EQ(reply.json["localId"], "s-budi") << c.what;
        }
    }
    // By default only the viewer's own client id is taken.
    TestBackend plain;
    Reply other = SignIn(
        plain,
        UnsignedGoogleToken({{"sub", "g-budi"}, {"aud", "1234-abcd.apps.googleusercontent.com"}}));
    EXPECT_EQ(other.status, 400) << other.text;
}

TEST(SignIn, RefreshTokensAreStoredOnlyAsDigests) {
    TestBackend backend;
    std::string refresh =
        SignIn(backend, UnsignedGoogleToken({{"sub", "g-budi"}})).json["refreshToken"];
    std::stringstream stored;
    // SQLite may keep recent writes in the -wal file until a checkpoint, and the server is still
    // running, so both files are read. A file that is not there is skipped.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(backend.DataDir() / (std::string("state.sqlite") + suffix),
                         std::ios::binary);
        if (in)
            stored << in.rdbuf();
    }
    EXPECT_EQ(stored.str().find(refresh), std::string::npos);
    // Finding the digest also proves that the search looked at the stored account data; on empty
    // input the check above would pass without meaning anything.
    EXPECT_NE(stored.str().find(Sha256Hex(refresh)), std::string::npos);
}

}  // namespace
}  // namespace orvana::backend::testing
