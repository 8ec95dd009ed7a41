// The driver's pointer: the dwell reported once per tenth, what `gaze dir` and `gaze none`
// accept, and the audio events of a source that starts and stops.
#include "app/pointer_driver.h"

#include <gtest/gtest.h>

#include "app/script.h"
#include "engine/audio/audio_clip.h"
#include "src/scene_runtime/player.h"

namespace orvana::app {
namespace {

class PointerDriverTest : public ::testing::Test {
protected:
    // The closing quote is part of the searched text, so a type matches as a whole: "dialog" would
    // not pick up a "dialog-press" event.
    std::vector<std::string> Lines(std::string_view type) const {
        std::vector<std::string> found;
        for (const std::string& line : events.Lines()) {
            if (line.find("\"type\":\"" + std::string(type) + "\"") != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    engine::World world;
    EventStream events{nullptr, EventStream::Format::JsonLines};
    PointerDriver pointer{world, events};
};

TEST_F(PointerDriverTest, TheDwellIsReportedOncePerTenthAndAgainForANewDwell) {
    engine::GameObject* globe = world.CreateGameObject("Globe");
    engine::GameObject* moon = world.CreateGameObject("Moon");
    // A dwell of 2 s at 60 frames: 120 fills of 1/120 each.
    for (int frame = 1; frame <= 120; ++frame)
        Player::AnyDwellFilled().Invoke(*globe, frame / 120.0f);
    const auto dwell = Lines("dwell");
    // The fill passes a new tenth at frames 12, 24 and so on up to 120, where 12 / 120 is 0.1. The
    // other 110 fills stay within a tenth already reported and add no line.
    ASSERT_EQ(dwell.size(), 10u);
    EXPECT_NE(dwell[0].find("\"target\":\"Globe\",\"fill\":0.1"), std::string::npos) << dwell[0];
    EXPECT_NE(dwell[9].find("\"fill\":1.0"), std::string::npos) << dwell[9];

    // Three more lines make 13: the moon's first tenth, the globe's after the change of target,
    // and the globe's again at 0.12. The 0.05 reports nothing itself, but a fill lower than the
    // last one starts a new dwell, so 0.12 counts as a first tenth once more.
    Player::AnyDwellFilled().Invoke(*moon, 0.11f);
    Player::AnyDwellFilled().Invoke(*globe, 0.11f);  // back again: a new dwell
    Player::AnyDwellFilled().Invoke(*globe, 0.05f);  // restarted without looking away
    Player::AnyDwellFilled().Invoke(*globe, 0.12f);
    EXPECT_EQ(Lines("dwell").size(), 13u);
}

TEST_F(PointerDriverTest, GazeAcceptsADirectionOfThreeNumbersNotAllZeroAndTheEmptySky) {
    struct Case {
        const char* line;
        bool ok;
    };
    // A direction needs exactly three finite numbers, and three zeros are refused because a vector
    // without length points nowhere.
    const Case cases[] = {{"gaze dir 0 0 1", true},    {"gaze dir -1 0.5 2", true},
                          {"gaze dir 0 0 0", false},   {"gaze dir 1 2", false},
                          {"gaze dir 1 2 3 4", false}, {"gaze dir a b c", false},
                          {"gaze dir nan 0 1", false}, {"gaze none", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseScript(c.line).Ok(), c.ok) << c.line;

    engine::GameObject* eye = world.CreateGameObject("Player");
    eye->SetTag("Player");
    std::string failure;
    // TurnEye receives the argument without the word "gaze" and tells by its result whether it
    // handled it; failure stays empty on success.
    ASSERT_TRUE(pointer.TurnEye("dir 1 0 0", failure));
    EXPECT_EQ(failure, "");
    EXPECT_NEAR(glm::dot(eye->GetTransform().Forward(), engine::Vector3(1, 0, 0)), 1, 1e-5f);
    ASSERT_TRUE(pointer.TurnEye("none", failure));
    // Looking at nothing turns the eye straight up, away from the direction (1, 0, 0) set just
    // before.
    EXPECT_NEAR(eye->GetTransform().Forward().y, 1, 1e-5f);
    EXPECT_FALSE(pointer.TurnEye("interaction:101", failure)) << "left to the driver";
}

TEST_F(PointerDriverTest, ASourceStartingAndStoppingIsReported) {
    auto* source = world.CreateGameObject("SFX")->AddComponent<engine::AudioSource>();
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "chime";
    clip->channels = 1;
    clip->frequency = 10;
    // Ten samples in one channel at 10 per second make one second of silence. The world is not
    // stepped in this test, so the events must come from the Play and Stop calls themselves.
    clip->samples.assign(10, 0);
    source->clip = clip;
    source->Play();
    source->Play();  // already playing: no change, no event
    source->Stop();
    const auto audio = Lines("audio");
    // Three calls give two events, because an event marks a change of state and not a call.
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_NE(
        audio[0].find("\"source\":\"SFX\",\"clip\":\"chime\",\"volume\":1.0,\"playing\":true"),
        std::string::npos)
        << audio[0];
    EXPECT_NE(audio[1].find("\"playing\":false"), std::string::npos);
}

}  // namespace
}  // namespace orvana::app
