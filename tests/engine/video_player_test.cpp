// The video player on clips written at test time: playback on the fixed clock, seeking, pause,
// the addresses that never reach FFmpeg, broken files, and a stream whose server stalls.
#include "engine/video/video_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "engine/core/world.h"
#include "engine/storage/data_directory.h"
#include "engine/video/video_texture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/video_clip.h"

namespace {

// Clock time given to each Advance, so playback position depends on the number of calls and not on
// how fast the test runs.
constexpr double kStep = 1.0 / 60.0;

// Makes a temporary folder the data directory for each test, because the decoder accepts local
// files only from there, and offers helpers to write clips, run frames and read the picture.
class VideoPlayerTest : public ::testing::Test {
protected:
    VideoPlayerTest() { engine::DataDirectory::Configure(dir_.Path()); }
    // The setting is global. This body runs before dir_ is destroyed, so the setting is cleared
    // while the folder still exists.
    ~VideoPlayerTest() override { engine::DataDirectory::Configure({}); }

    // Numbered names let one test write several clips. A failed write is recorded but the path is
    // still returned.
    std::string Clip(const testsupport::ClipOptions& clip = {}) {
        auto path = (dir_ / ("clip" + std::to_string(++clips_) + ".mp4")).string();
        EXPECT_TRUE(testsupport::WriteClip(path, clip));
        return path;
    }

    // Runs fixed-clock frames until `done` holds or `frames` have passed.
    template <typename Done>
    int RunUntil(engine::VideoPlayer& player, Done done, int frames = 2000) {
        // The condition is tested before each step, so 0 means it already held. Reaching the limit
        // is not an error here: callers check the outcome themselves.
        int n = 0;
        for (; n < frames && !done(); ++n)
            player.Advance(kStep, true);
        return n;
    }

    int LeftLevel(const engine::VideoPlayer& player) {
        const auto* frame = player.CurrentFrame();
        // -1 means no picture, a value no colour byte can have.
        return frame ? frame->rgba[0] : -1;  // red of the top-left pixel: the grey level
    }

    testsupport::TempDir dir_;
    int clips_ = 0;
};

TEST_F(VideoPlayerTest, PlaysAClipOnTheFixedClockFrameByFrameToItsEnd) {
    engine::VideoPlayer player;
    player.url = Clip();
    int prepared = 0, ended = 0;
    player.prepareCompleted.AddListener([&] { ++prepared; });
    player.loopPointReached.AddListener([&] { ++ended; });
    player.Play();
    // Play only starts the preparation; playback begins some frames later.
    RunUntil(player, [&] { return player.IsPlaying(); });
    ASSERT_TRUE(player.IsPrepared());
    EXPECT_EQ(prepared, 1);
    EXPECT_DOUBLE_EQ(player.FrameRate(), 10);
    EXPECT_EQ(player.FrameCount(), 20);
    // 20 frames at 10 per second make 2 s; the tolerance is wider than one frame of 0.1 s.
    EXPECT_NEAR(player.Length(), 2.0, 0.15);
    EXPECT_EQ(player.AudioChannels(), 1);

    // One second of clock: the picture is frame 10 (decoders round a grey level by a step or two).
    for (int i = 0; i < 60; ++i)
        player.Advance(kStep, true);
    EXPECT_NEAR(player.Time(), 1.0, 0.02);
    EXPECT_EQ(player.Frame(), 10);
    EXPECT_NEAR(LeftLevel(player), testsupport::ClipRed(10), 4);
    std::vector<float> samples(16000);
    EXPECT_GT(player.ReadAudio(samples), 1000u);

    RunUntil(player, [&] { return ended > 0; });
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(player.IsPlaying());
    // A picture lasts six steps, so none is skipped, and the last one stays up after the end.
    EXPECT_EQ(player.FramesShown(), 20);
    EXPECT_NEAR(LeftLevel(player), testsupport::ClipRed(19), 4);
}

TEST_F(VideoPlayerTest, SeeksByFractionAndFrameAndHoldsStillWhilePaused) {
    engine::VideoPlayer player;
    player.url = Clip({.frames = 40});
    player.Play();
    RunUntil(player, [&] { return player.IsPlaying(); });

    player.SeekFraction(0.5);
    // Half of 40 frames is frame 20. The position changes at once, but the picture is compared
    // only after the next Advance.
    EXPECT_EQ(player.Frame(), 20);
    player.Advance(kStep, true);
    EXPECT_NEAR(LeftLevel(player), testsupport::ClipRed(20), 4);

    // The decoder has to go back to an earlier key frame and decode forward, and the picture shown
    // must be 7 itself, not one passed on the way.
    player.SetFrame(7);  // back, between key frames
    player.Advance(kStep, true);
    EXPECT_NEAR(LeftLevel(player), testsupport::ClipRed(7), 4);

    player.Pause();
    double at = player.Time();
    for (int i = 0; i < 60; ++i)
        player.Advance(kStep, true);
    // Compared exactly, since a paused clock must add nothing at all.
    EXPECT_DOUBLE_EQ(player.Time(), at);
    EXPECT_TRUE(player.IsPaused());

    player.playbackSpeed = 2;
    player.Play();
    for (int i = 0; i < 30; ++i)
        player.Advance(kStep, true);
    // 30 steps are 0.5 s, doubled by the playback speed to 1 s.
    EXPECT_NEAR(player.Time(), at + 1.0, 0.05);
}

TEST_F(VideoPlayerTest, OnlyHttpAddressesAndFilesInTheDataFolderReachTheDecoder) {
    auto inside = Clip();
    testsupport::TempDir elsewhere;
    auto outside = (elsewhere / "outside.mp4").string();
    ASSERT_TRUE(testsupport::WriteClip(outside));
    // The folder must exist for the path below to lead to the real file; otherwise it could be
    // refused merely as missing.
    std::filesystem::create_directories(dir_ / "sub");
    // Starts with the data folder's path, but the two ".." climb to its parent and from there into
    // the other temporary folder. This relies on both folders having the same parent.
    auto escape =
        (dir_ / "sub" / ".." / ".." / elsewhere.Path().filename() / "outside.mp4").string();

    // An accepted file gets an explicit "file:" prefix, so FFmpeg cannot read another protocol out
    // of the name. Web addresses pass unchanged, whatever the case of the scheme.
    EXPECT_EQ(engine::VideoDecoder::SourceFor(inside, dir_.Path()), "file:" + inside);
    EXPECT_EQ(engine::VideoDecoder::SourceFor("https://example.org/v.mp4", dir_.Path()),
              "https://example.org/v.mp4");
    EXPECT_EQ(engine::VideoDecoder::SourceFor("HTTP://example.org/v.mp4", dir_.Path()),
              "HTTP://example.org/v.mp4");
    // The inside file is refused too once the caller adds a scheme, even "file:".
    for (std::string refused :
         {"file:" + inside, "concat:" + inside + "|" + inside, std::string("pipe:0"),
          std::string("data:video/mp4;base64,AAAA"), std::string("rtmp://host/live"), outside,
          escape, std::string("-"), std::string(), (dir_ / "missing.mp4").string()}) {
        std::string why;
        // An empty result means refusal, with the reason in why.
        EXPECT_EQ(engine::VideoDecoder::SourceFor(refused, dir_.Path(), &why), "") << refused;
        EXPECT_FALSE(why.empty()) << refused;

        engine::VideoPlayer player;
        player.url = refused;
        std::string error;
        player.errorReceived.AddListener([&](const std::string& text) { error = text; });
        player.Play();
        // No Advance has run, so the player must report the refusal within Play itself.
        EXPECT_FALSE(player.IsPrepared());
        EXPECT_FALSE(error.empty()) << refused;
    }
}

TEST_F(VideoPlayerTest, TruncatedAndGarbageFilesFailOrEndWithoutHanging) {
    auto whole = Clip({.frames = 40});
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto truncated = (dir_ / "truncated.mp4").string();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a player opens it.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
    auto garbage = (dir_ / "garbage.mp4").string();
    {
        std::ofstream out(garbage, std::ios::binary);
        // A fixed formula gives the same garbage on every run.
        for (int i = 0; i < 20000; ++i)
            out.put(static_cast<char>((i * 7919) % 251));
    }
    auto header_only = (dir_ / "header.mp4").string();
    std::ofstream(header_only, std::ios::binary) << bytes.substr(0, 64);

    for (const auto& path : {truncated, garbage, header_only}) {
        engine::VideoPlayer player;
        player.url = path;
        bool failed = false, ended = false;
        player.errorReceived.AddListener([&](const std::string&) { failed = true; });
        player.loopPointReached.AddListener([&] { ended = true; });
        player.Play();
        // 400 steps are about 6.7 s of clock, more than the 4 s of the whole clip, so reaching the
        // limit means playback hangs.
        RunUntil(
            player, [&] { return failed || ended; }, 400);
        EXPECT_TRUE(failed || ended) << path;
        if (ended) {
            // A damaged file may fail or end early, but it must not claim all 40 frames.
            EXPECT_LT(player.FramesShown(), 40) << path;
        }
    }
}

TEST_F(VideoPlayerTest, AStalledServerStallsThePictureAndShutdownDoesNotWaitForIt) {
    auto path = Clip({.width = 160, .height = 120, .fps = 10, .frames = 60, .audio = false});
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Atomic because the test thread sets it while a server thread polls it.
    std::atomic<bool> release{false};
    std::size_t cut = bytes.size() / 2;
    testsupport::LoopbackHttpServer server;
    server.Get("/clip.mp4", [&](const httplib::Request&, httplib::Response& response) {
        // The provider is called again with a growing offset: it sends the first half, then blocks
        // until release is set, then sends the rest.
        response.set_content_provider(
            bytes.size(), "video/mp4", [&](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < cut)
                    return sink.write(bytes.data() + offset, cut - offset);
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return sink.write(bytes.data() + offset, bytes.size() - offset);
            });
    });
    server.Start();

    {
        engine::VideoPlayer player;
        player.url = server.Url("/clip.mp4");
        bool ended = false;
        player.loopPointReached.AddListener([&] { ended = true; });
        player.Play();
        RunUntil(player, [&] { return player.IsPlaying(); });
        // A stalled download alone is not enough, as pictures already decoded could still be
        // shown. The queue must be empty too before the frame count is taken.
        RunUntil(player, [&] {
            return player.Decoder()->IsStalled(engine::VideoPlayer::kStallAfter) &&
                   !player.Decoder()->PeekFrameTime();
        });
        auto stalled_at = player.FramesShown();
        EXPECT_GT(stalled_at, 0);
        EXPECT_LT(stalled_at, 60);
        double time = player.Time();
        // Half a second, in which a running clock would have moved on by five pictures.
        for (int i = 0; i < 30; ++i)
            player.Advance(kStep, true);
        EXPECT_EQ(player.FramesShown(), stalled_at);
        EXPECT_DOUBLE_EQ(player.Time(), time);
        EXPECT_FALSE(ended);

        release = true;
        RunUntil(
            player, [&] { return ended; }, 1000);
        EXPECT_TRUE(ended);
        // The stall loses nothing: the remaining pictures follow and the total is the full 60.
        EXPECT_EQ(player.FramesShown(), 60);
    }

    // The next request has to stall halfway again.
    release = false;
    auto started = std::chrono::steady_clock::now();
    {
        engine::VideoPlayer player;
        player.url = server.Url("/clip.mp4");
        player.Play();
        RunUntil(
            player, [&] { return player.Decoder()->IsStalled(engine::VideoPlayer::kStallAfter); },
            400);
    }  // destroyed while its worker waits on the stalled server
    // The server is still held at this point, so the player's destructor cannot have relied on the
    // download finishing.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    // Lets a handler still in its loop return before the server is destroyed.
    release = true;
}

TEST_F(VideoPlayerTest, ThePictureQueueStaysSmallWhateverTheLength) {
    engine::VideoPlayer player;
    player.url = Clip({.width = 320, .height = 240, .frames = 200, .audio = false});
    player.Play();
    RunUntil(player, [&] { return player.IsPlaying(); });
    player.Pause();
    // Pausing stops the use of pictures, and the sleep gives the decoder real time to queue as
    // many as it will.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // At four bytes a pixel, eight pictures are about 2.5 MB; all 200 would be about 61 MB.
    EXPECT_LE(player.Decoder()->QueuedFrameBytes(), 8u * 320 * 240 * 4);
}

// The picture reaches the renderer as a copy of its material, once per new frame.
TEST_F(VideoPlayerTest, TheVideoTextureCopiesEachNewFrameOnceIntoACopyOfTheMaterial) {
    engine::World world;
    engine::GameObject* object = world.CreateGameObject("Screen");
    auto* player = object->AddComponent<engine::VideoPlayer>();
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    auto composed = std::make_shared<engine::Material>();
    composed->color = {1, 0, 0, 1};
    composed->shader = engine::Material::kUnlitShader;
    renderer->sharedMaterials = {composed};
    auto* texture = object->AddComponent<engine::VideoTexture>();
    texture->videoPlayer = player;
    texture->targetRenderer = renderer;

    player->url = Clip();
    texture->LateUpdate();  // nothing shown yet: the material is left alone
    EXPECT_EQ(renderer->SharedMaterial(), composed);
    EXPECT_EQ(texture->Picture().version, 0u);

    player->Play();
    // Waits for a picture rather than for playback, since LateUpdate needs a frame to copy.
    RunUntil(*player, [&] { return player->CurrentFrame() != nullptr; });
    texture->LateUpdate();
    auto shown = renderer->SharedMaterial();
    ASSERT_NE(shown, composed);
    EXPECT_EQ(shown->color, composed->color);
    EXPECT_TRUE(shown->Unlit()) << "the copy keeps the composed shader";
    // The material points at the component's own picture, so later frames reach it without another
    // change to the material.
    EXPECT_EQ(shown->mainTexture.get(), &texture->Picture());
    // The composed material may be shared with other renderers, so it must stay untouched.
    EXPECT_EQ(composed->mainTexture, nullptr);
    EXPECT_EQ(texture->Picture().version, 1u);
    EXPECT_EQ(texture->Picture().width, 64);
    EXPECT_EQ(texture->Picture().rgba[0], LeftLevel(*player));
    // Kept to show that the next frame is written into the same memory.
    const unsigned char* buffer = texture->Picture().rgba.data();

    texture->LateUpdate();  // the same frame again
    EXPECT_EQ(texture->Picture().version, 1u);

    const auto serial = player->FrameSerial();
    // The serial changes with each new picture, which tells a new frame from a repeated one.
    RunUntil(*player, [&] { return player->FrameSerial() != serial; });
    texture->LateUpdate();
    EXPECT_EQ(texture->Picture().version, 2u);
    // The material is copied once; later frames only raise the picture's version.
    EXPECT_EQ(renderer->SharedMaterial(), shown);
    EXPECT_EQ(texture->Picture().rgba.data(), buffer);
    EXPECT_EQ(texture->Picture().rgba[0], LeftLevel(*player));

    player->Stop();  // no frame: the last picture stays
    texture->LateUpdate();
    EXPECT_EQ(texture->Picture().version, 2u);
    EXPECT_EQ(renderer->SharedMaterial(), shown);
}

}  // namespace
