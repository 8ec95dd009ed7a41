// Token refresh: one forced refresh per change notice, the token written back before the flag
// clears, and the list loads that wait for it.
#include "src/account/token_refresher.h"

#include <gtest/gtest.h>

#include "src/configuration/prefs_key.h"
#include "tests/account/account_fixture.h"

namespace orvana {
namespace {

using engine::PlayerPrefs;

struct TokenRefresherTest : testing::AccountTest {
    TokenRefresher* refresher = nullptr;
    void SetUp() override {
        AccountTest::SetUp();
        refresher = world.CreateGameObject("Refresher")->AddComponent<TokenRefresher>();
        PlayerPrefs::SetString(PrefsKey::JWTToken, "old-token");
        auth->user = "budi-santoso";
        Frames(1);
    }
};

// A list load as the gallery's loaders do it: wait for the refresher, then read the token.
struct Loader : engine::Component {
    std::string token_used;
    engine::Task Load() {
        co_await TokenRefresher::WaitForToken();
        token_used = PlayerPrefs::GetString(PrefsKey::JWTToken);
    }
};

TEST_F(TokenRefresherTest, ANoticeRefreshesOnceAndListLoadsWaitForTheNewToken) {
    auth->IdTokenChanged.Invoke();
    ASSERT_EQ(auth->forced, std::vector<bool>{true});
    EXPECT_TRUE(refresher->FetchingToken);
    auth->IdTokenChanged.Invoke();  // while fetching: no second request
    EXPECT_EQ(auth->forced.size(), 1u);

    auto* loader = world.CreateGameObject("Loader")->AddComponent<Loader>();
    loader->StartTask(loader->Load());
    Frames(3);
    EXPECT_EQ(loader->token_used, "");
    auth->token->Complete("budi-santoso", "new-token");
    Frames(3);
    EXPECT_FALSE(refresher->FetchingToken);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::JWTToken), "new-token");
    EXPECT_EQ(loader->token_used, "new-token");
    EXPECT_EQ(sessions, std::vector<std::string>{"refreshed"});
}

TEST_F(TokenRefresherTest, AFailedRefreshKeepsTheOldTokenAndClearsTheFlag) {
    auth->IdTokenChanged.Invoke();
    auth->token->Fault("network error");
    Frames(3);
    EXPECT_FALSE(refresher->FetchingToken);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::JWTToken), "old-token");
    EXPECT_TRUE(sessions.empty());
}

TEST_F(TokenRefresherTest, ANoticeAfterSignOutOrOfflineChangesNothing) {
    auth->user.reset();
    auth->IdTokenChanged.Invoke();
    auth->user = "budi-santoso";
    // Offline the viewer makes no server call: the stored token waits for an online start.
    PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    auth->IdTokenChanged.Invoke();
    EXPECT_TRUE(auth->forced.empty());
    EXPECT_FALSE(refresher->FetchingToken);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::JWTToken), "old-token");
}

}  // namespace
}  // namespace orvana
