// "getMP4URL" through the loader and the back-end stream resolver, on the fake transport.
#include "src/video/video_loader.h"

#include <gtest/gtest.h>

#include "engine/video/video_player.h"
#include "tests/support/call_fixture.h"

namespace orvana {
namespace {

// Drives a video link lookup over the fake transport, from a page link to the media address that
// comes back. A test queues a reply for kAddress, starts a lookup through a component or a
// resolver, and runs frames so that the reply can arrive. It then compares what the lookup kept
// and, for the component, what was sent.
constexpr const char* kAddress = "http://127.0.0.1:8080/functions/getMP4URL";

class VideoLoaderTest : public testing::CallTest {};

TEST_F(VideoLoaderTest, ReadsTheAddressTheErrorOrNeither) {
    struct Case {
        const char* reply;
        const char* url;     // nullptr: no result
        const char* status;  // nullptr: no error
    } cases[] = {
        {R"({"result":{"url":"http://127.0.0.1:8080/storage/v.mp4"}})",
         "http://127.0.0.1:8080/storage/v.mp4", nullptr},
        {R"({"error":{"status":"NOT_FOUND","message":"No video file is known for this link."}})",
         nullptr, "NOT_FOUND"},
        {R"([1,2])", nullptr, nullptr},
    };
    // Stored before the loads start, as the last check expects this token in the Authorization
    // header after "Bearer ".
    engine::PlayerPrefs::SetString("JWTToken", "token-1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        fake->ReplyToUrl(kAddress, engine::FakeReply::Ok(c.reply));
        // A new loader for each reply, so that a result or error left by an earlier case cannot
        // pass for this one's.
        auto* loader = world.CreateGameObject("Loader")->AddComponent<VideoLoader>();
        auto task = loader->Load("https://www.youtube.com/watch?v=OrvanaAir01");
        loader->StartTask(std::move(task));
        Frames(90);  // the loader waits a second before it asks
        // Presence is asserted before the optional is dereferenced; for the array reply, which
        // holds neither object, both optionals must be empty.
        ASSERT_EQ(loader->GetResult().has_value(), c.url != nullptr);
        if (c.url) {
            EXPECT_EQ(loader->GetResult()->url, c.url);
        }
        ASSERT_EQ(loader->GetError().has_value(), c.status != nullptr);
        if (c.status) {
            EXPECT_EQ(loader->GetError()->status, c.status);
        }
    }
    const auto& sent = fake->Requests().back();
    EXPECT_EQ(sent->Body(), R"({"data":{"url":"https://www.youtube.com/watch?v=OrvanaAir01"}})");
    EXPECT_EQ(sent->RequestHeader("Authorization").value_or(""), "Bearer token-1");
}

TEST_F(VideoLoaderTest, TheTestScreenPlaysTheAddressTheLinkResolvesTo) {
    fake->ReplyToUrl(kAddress, engine::FakeReply::Ok(
                                   R"({"result":{"url":"http://127.0.0.1:9/storage/v.mp4"}})"));
    engine::GameObject* root = world.CreateGameObject("Test Video Screen");
    auto* player = root->AddComponent<engine::VideoPlayer>();
    {
        // The test starts no load itself: link, loader and player are set here, and the frames
        // that follow must carry the resolved address to player->url.
        engine::World::BuildScope build(world);
        auto* screen = root->AddComponent<TestVideoScreen>();
        screen->videoUrl = "https://www.youtube.com/watch?v=OrvanaAir01";
        screen->loader = root->AddComponent<VideoLoader>();
        screen->videoPlayer = player;
    }
    Frames(90);
    EXPECT_EQ(player->url, "http://127.0.0.1:9/storage/v.mp4");
    EXPECT_EQ(fake->Requests().back()->Body(),
              R"({"data":{"url":"https://www.youtube.com/watch?v=OrvanaAir01"}})");
}

TEST_F(VideoLoaderTest, TheBackEndResolverAcceptsOnlyHttpAddresses) {
    engine::FakeReply unavailable;
    unavailable.status = 503;
    // A readable result is not enough: the concat: address must be refused just like the error
    // reply and the 503.
    struct Case {
        engine::FakeReply reply;
        bool ok;
    } cases[] = {
        {engine::FakeReply::Ok(R"({"result":{"url":"https://cdn.test/v.mp4"}})"), true},
        {engine::FakeReply::Ok(R"({"result":{"url":"concat:/etc/passwd|x"}})"), false},
        {engine::FakeReply::Ok(R"({"error":{"status":"NOT_FOUND","message":"none"}})"), false},
        {unavailable, false},
    };
    BackendStreamResolver resolver;
    for (auto& c : cases) {
        fake->ReplyToUrl(kAddress, c.reply);
        std::optional<engine::StreamResolution> result;
        resolver.Resolve("https://www.youtube.com/watch?v=x",
                         [&](const engine::StreamResolution& r) { result = r; });
        // Runs at most ten frames and stops at the callback; a resolver that never answers fails
        // the assertion below instead of looping for ever.
        for (int i = 0; i < 10 && !result; ++i) {
            Frames(1);
            resolver.Poll(0);
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->ok, c.ok) << result->error;
        // The error text is empty exactly when the resolution succeeds.
        EXPECT_EQ(result->error.empty(), c.ok);
    }
}

}  // namespace
}  // namespace orvana
