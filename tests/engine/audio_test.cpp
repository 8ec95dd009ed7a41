// MP3 decoding (channels, rate, length; undecodable or overlong sound refused) and an audio
// source's play, pause, stop and loop on the world's clock.
#include <gtest/gtest.h>
#include "engine/audio/audio_clip.h"
#include "engine/audio/mp3_decoder.h"
#include "engine/core/world.h"
#include "tests/support/fixture_files.h"

namespace {

using testsupport::ToneMp3;

TEST(Mp3DecoderTest, DecodesChannelsRateAndLength) {
    std::string error;
    auto clip = engine::Mp3Decoder::Decode(ToneMp3(), "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "tone");
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 44100);
    // Half a second of tone, give or take the encoder's padding frames.
    EXPECT_NEAR(clip->Length(), 0.5f, 0.06f);
    // Both channels lie in one sample vector, so its size is a multiple of 2.
    EXPECT_EQ(clip->samples.size() % 2, 0u);
    float peak = 0;
    for (float s : clip->samples)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f);
    // Lossy decoding can overshoot full scale, so a peak somewhat above 1.0 is accepted.
    EXPECT_LE(peak, 1.5f);
}

TEST(Mp3DecoderTest, UndecodableOrOverlongSoundIsRefused) {
    std::string tone = ToneMp3();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"noise", std::string(20000, '\x5a')},
        {"a text", "ID3 this is not audio at all"},
        {"header only", tone.substr(0, 40)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::Mp3Decoder::Decode(c.bytes, "bad", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // About half a second at 44100 Hz is some 22000 samples per channel, far past a limit of 1000.
    EXPECT_FALSE(engine::Mp3Decoder::Decode(tone, "long", &error, 1000));
    EXPECT_NE(error.find("longer than allowed"), std::string::npos);
    // A truncated file keeps what decodes.
    auto half = engine::Mp3Decoder::Decode(tone.substr(0, tone.size() / 2), "half");
    ASSERT_TRUE(half);
    EXPECT_LT(half->Length(), 0.4f);
}

TEST(AudioSourceTest, PlayPauseStopAndLoopOnTheWorldClock) {
    engine::World world(0.1);
    auto clip = std::make_shared<engine::AudioClip>();
    clip->channels = 1;
    clip->frequency = 10;
    clip->samples.assign(3, 0.0f);  // 0.3 s
    auto* source = world.CreateGameObject("Music")->AddComponent<engine::AudioSource>();
    source->Play();
    EXPECT_FALSE(source->IsPlaying()) << "nothing plays without a clip";
    source->clip = clip;
    source->Play();
    world.Step();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.1f, 1e-5);
    source->Pause();
    world.Step();
    EXPECT_TRUE(source->IsPaused());
    EXPECT_NEAR(source->Time(), 0.1f, 1e-5);
    source->UnPause();
    // Time stood at 0.1 through the pause; two steps take it to 0.3, the end of the clip, where
    // playing stops and the time returns to 0.
    world.Step();
    world.Step();
    EXPECT_FALSE(source->IsPlaying()) << "ends at the end of the clip";
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);

    source->loop = true;
    source->Play();
    // Four steps make 0.4 s; less one pass of 0.3 s, that leaves 0.1.
    for (int i = 0; i < 4; ++i)
        world.Step();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.1f, 1e-4) << "wraps when looping";
    source->GetGameObject().SetActive(false);
    EXPECT_FALSE(source->IsPlaying()) << "a deactivated source goes silent";
}

}  // namespace
