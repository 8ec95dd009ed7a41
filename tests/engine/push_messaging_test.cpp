// The long-poll push client: messages in the sender's order, the cursor kept across runs,
// oversized payloads dropped, and the back-off after failures.
#include "engine/account/push_messaging.h"

#include <gtest/gtest.h>

#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

constexpr const char* kPoll = "http://push.test/v1/poll";

struct PushClientTest : testing::Test {
    testsupport::TempDir dir;
    FakeTransport* fake = nullptr;
    std::unique_ptr<LongPollPushClient> client;
    std::vector<PushData> received;
    double now = 0;

    void SetUp() override {
        ASSERT_TRUE(PlayerPrefs::Open(dir.Path() / "prefs.sqlite"));
        fake = &FakeTransport::Install();
        NewClient();
    }
    void TearDown() override {
        client.reset();
        Http::SetTransport(nullptr);
        PlayerPrefs::Close();
    }
    void NewClient() {
        client = std::make_unique<LongPollPushClient>([] { return "http://push.test/v1/"; });
        client->MessageReceived.AddListener([this](const PushData& d) { received.push_back(d); });
        client->Start();
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            Http::Poll(0);
            now += 0.1;
            client->Poll(now);
        }
    }
    std::size_t Polls() const {
        std::size_t count = 0;
        for (const auto& request : fake->Requests())
            count += request->Url().rfind(kPoll, 0) == 0;
        return count;
    }
};

TEST_F(PushClientTest, DeliversMessagesOnceAndRemembersWhereItWas) {
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s1","messages":[)"
                                             R"({"seq":1,"data":{"b":"2","a":"1"}},)"
                                             R"({"seq":2,"data":{"big":")" +
                                             std::string(5000, 'x') + R"("}}]})"));
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s1","messages":[]})").DelayPolls(1000));
    // The first poll takes what waits without waiting, and the headless clock waits for it.
    client->Poll(now);
    ASSERT_EQ(Polls(), 1u);
    EXPECT_NE(fake->Requests()[0]->Url().find("&wait=0"), std::string::npos);
    EXPECT_FALSE(client->HoldsRequest());
    Run(0.5);
    ASSERT_EQ(received.size(), 1u);  // the oversized second message is dropped
    EXPECT_EQ(received[0], (PushData{{"b", "2"}, {"a", "1"}}));
    // The next one waits for new messages, and the clock does not wait for it.
    EXPECT_TRUE(client->HoldsRequest());
    EXPECT_NE(fake->Requests().back()->Url().find("after=2&stream=s1&wait=20"), std::string::npos);

    // The next run asks after the last message taken.
    client.reset();
    NewClient();
    Run(0.2);
    EXPECT_NE(fake->Requests().back()->Url().find("after=2&stream=s1"), std::string::npos);
}

TEST_F(PushClientTest, AReplyOfTenThousandMessagesShowsTheFirstOnesAndDropsTheRest) {
    std::string reply = R"({"stream":"s1","messages":[)";
    for (int seq = 1; seq <= 10000; ++seq)
        reply += (seq > 1 ? "," : "") + std::string(R"({"seq":)") + std::to_string(seq) +
                 R"(,"data":{"T":")" + std::to_string(seq) + R"("}})";
    reply += "]}";
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(reply));
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s1","messages":[]})").DelayPolls(1000));
    Run(0.5);
    ASSERT_EQ(received.size(), LongPollPushClient::kMaxMessagesPerReply);
    EXPECT_EQ(received.front(), (PushData{{"T", "1"}}));
    EXPECT_EQ(received.back(),
              (PushData{{"T", std::to_string(LongPollPushClient::kMaxMessagesPerReply)}}));
    // The dropped ones are not asked for again.
    EXPECT_NE(fake->Requests().back()->Url().find("after=10000&stream=s1"), std::string::npos);
}

TEST_F(PushClientTest, AnotherStreamCountsFromItsFirstMessageWhereverItsNameStands) {
    PlayerPrefs::SetString(LongPollPushClient::kCursorKey, "s1:5");
    NewClient();
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"messages":[{"seq":1,"data":{"a":"1"}},)"
                                             R"({"seq":2,"data":{"k":1}}],"stream":"s2"})"));
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s2","messages":[]})").DelayPolls(1000));
    Run(0.5);
    EXPECT_EQ(received, std::vector<PushData>{(PushData{{"a", "1"}})}) << "2 has a number value";
    EXPECT_NE(fake->Requests().back()->Url().find("after=2&stream=s2"), std::string::npos);
}

TEST_F(PushClientTest, BacksOffAfterFailuresAndRecovers) {
    fake->ReplyToPrefix(kPoll, FakeReply::NetworkError(), 3);
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s","messages":[]})"), 1);
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s","messages":[]})").DelayPolls(1000));
    Run(0.3);
    EXPECT_EQ(Polls(), 1u);  // failed: the next one in 1 s
    EXPECT_EQ(client->CurrentBackOff(), 1);
    Run(1.2);
    EXPECT_EQ(Polls(), 2u);  // failed again: 2 s
    EXPECT_EQ(client->CurrentBackOff(), 2);
    Run(2);
    EXPECT_EQ(Polls(), 3u);  // and 4 s
    EXPECT_EQ(client->CurrentBackOff(), 4);
    Run(4.5);
    // The success reset the back-off and the next poll went out at once; until then every poll
    // took what waited without waiting.
    EXPECT_EQ(client->CurrentBackOff(), 0);
    ASSERT_EQ(Polls(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(fake->Requests()[i]->Url().find("&wait=0"), std::string::npos) << i;
    EXPECT_NE(fake->Requests()[4]->Url().find("&wait=20"), std::string::npos);
}

TEST_F(PushClientTest, AStoppedChannelCancelsItsWaitAndAsksNothingUntilStartedAgain) {
    fake->ReplyToPrefix(kPoll, FakeReply::NetworkError(), 1);
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s","messages":[]})"), 1);
    fake->ReplyToPrefix(kPoll, FakeReply::Ok(R"({"stream":"s","messages":[]})").DelayPolls(1000),
                        FakeTransport::kAlways);
    Run(1.5);
    ASSERT_EQ(Polls(), 3u);
    ASSERT_TRUE(client->HoldsRequest());
    const auto waiting = fake->Requests().back();
    client->Stop();
    EXPECT_FALSE(client->Started());
    EXPECT_FALSE(client->HoldsRequest());
    EXPECT_TRUE(waiting->IsDone());
    Run(70);  // past any back-off
    EXPECT_EQ(Polls(), 3u);
    client->Start();
    Run(0.2);
    ASSERT_EQ(Polls(), 4u);
    // Started again, it first takes what waited meanwhile without waiting.
    EXPECT_NE(fake->Requests().back()->Url().find("&wait=0"), std::string::npos);
}

}  // namespace
}  // namespace engine
