// The REST authentication service: sign-in and refresh replies, the renewal schedule, and the
// session kept across runs in the preference store.
#include "engine/account/authentication_service.h"

#include <gtest/gtest.h>

#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

constexpr const char* kSignIn = "http://auth.test/v1/accounts:signInWithIdp";
constexpr const char* kRefresh = "http://auth.test/v1/token";

// Runs the service against a fake transport, a throwaway preference store and a clock that Run()
// moves. The service is not built until the store and the transport are in place.
struct AuthServiceTest : testing::Test {
    testsupport::TempDir dir;
    FakeTransport* fake = nullptr;
    std::unique_ptr<RestAuthenticationService> auth;
    int notices = 0;
    double now = 0;

    void SetUp() override {
        ASSERT_TRUE(PlayerPrefs::Open(dir.Path() / "prefs.sqlite"));
        fake = &FakeTransport::Install();
        Restart();
    }
    void TearDown() override {
        Http::SetTransport(nullptr);
        PlayerPrefs::Close();
    }
    // Stands for a new run of the program: the store stays open, the service is new. The listener
    // goes with the old service and has to be added again.
    void Restart() {
        auth = std::make_unique<RestAuthenticationService>([] { return "http://auth.test/"; });
        auth->IdTokenChanged.AddListener([this] { ++notices; });
    }
    // Ten ticks a second of pretend time; adding 0.5 rounds, so that 0.3 gives 3 ticks even if the
    // product falls just short. Polling Http first lets the service see a reply in the same tick.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            Http::Poll(0);
            now += 0.1;
            auth->Poll(now);
        }
    }
    void SignIn(int lifetime) {
        // The reply is queued before the call that uses it; the lifetime goes in as text, as in
        // "expiresIn":"20".
        fake->ReplyToUrl(kSignIn, FakeReply::Ok(R"({"localId":"u1","idToken":"id-1",)"
                                                R"("refreshToken":"r-1","expiresIn":")" +
                                                std::to_string(lifetime) + R"("})"));
        auto op = auth->SignInWithGoogleIdToken("google token");
        EXPECT_EQ(op->GetStatus(), AuthOperation::Status::WaitingForActivation);
        Run(0.3);
        ASSERT_EQ(op->GetStatus(), AuthOperation::Status::Completed);
        EXPECT_EQ(op->UserId(), "u1");
        EXPECT_EQ(op->Token(), "id-1");
    }
};

TEST_F(AuthServiceTest, SignsInAndRenewsBeforeTheTokenExpires) {
    SignIn(20);
    EXPECT_EQ(auth->CurrentUserId().value_or(""), "u1");
    const std::string body = fake->Requests()[0]->Body();
    EXPECT_NE(body.find(R"("postBody":"id_token=google%20token&providerId=google.com")"),
              std::string::npos)
        << body;
    notices = 0;
    // SignIn() already used 0.3 s, so this reaches 9.8 s, short of half of 20; the next second
    // passes it.
    Run(9.5);
    EXPECT_EQ(notices, 0);
    Run(1);  // half of a 20-second life
    EXPECT_EQ(notices, 1);

    fake->ReplyToUrl(kRefresh, FakeReply::Ok(R"({"id_token":"id-2","refresh_token":"r-2",)"
                                             R"("expires_in":"3600","user_id":"u1"})"));
    auto op = auth->GetIdToken(true);
    Run(0.3);
    ASSERT_EQ(op->GetStatus(), AuthOperation::Status::Completed);
    EXPECT_EQ(op->Token(), "id-2");
    EXPECT_EQ(fake->Requests()[1]->Body(), "grant_type=refresh_token&refresh_token=r-1");
    // A token of an hour is renewed five minutes ahead.
    notices = 0;
    // 3600 - 300 = 3300 s: this run stops about 10 s short of it and the next goes about 10 s
    // past.
    Run(3290);
    EXPECT_EQ(notices, 0);
    Run(20);
    EXPECT_EQ(notices, 1);
}

TEST_F(AuthServiceTest, AKeptSessionIsRenewedOnTheNextRunAndSignOutForgetsIt) {
    SignIn(3600);
    Restart();
    notices = 0;
    EXPECT_EQ(auth->CurrentUserId().value_or(""), "u1");
    // The kept token has most of its hour left, yet the new service gives notice of a renewal
    // within two ticks.
    Run(0.2);
    EXPECT_EQ(notices, 1);
    auth->SignOut();
    Restart();
    EXPECT_FALSE(auth->CurrentUserId());
    EXPECT_FALSE(PlayerPrefs::HasKey(RestAuthenticationService::kSessionKey));
    EXPECT_EQ(auth->GetIdToken(true)->GetStatus(), AuthOperation::Status::Faulted);
}

TEST_F(AuthServiceTest, RefusedOrUnreadableRepliesFault) {
    // One reply for each turn of the loop: a refusal, a success with unreadable text, and no
    // connection.
    fake->ReplyToUrl(kSignIn,
                     FakeReply::Status(400, R"({"error":{"message":"INVALID_IDP_RESPONSE"}})"));
    fake->ReplyToUrl(kSignIn, FakeReply::Ok("not json"));
    fake->ReplyToUrl(kSignIn, FakeReply::NetworkError());
    for (int i = 0; i < 3; ++i) {
        auto op = auth->SignInWithGoogleIdToken("t");
        Run(0.3);
        EXPECT_EQ(op->GetStatus(), AuthOperation::Status::Faulted) << i;
    }
    EXPECT_FALSE(auth->CurrentUserId());
}

}  // namespace
}  // namespace engine
