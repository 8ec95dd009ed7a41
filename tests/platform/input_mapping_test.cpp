// SDL's events as the engine's input, without a window: mouse and fingers as touches and the
// primary action, a click quicker than a frame, swipes, keys, the game controller's buttons, and
// the mouse look fed as the gyroscope's attitude.
#include "engine/platform/input_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/audio_output.h"

namespace engine {
namespace {

SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

SDL_Event Key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event ControllerButton(bool down, Uint8 button) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

class InputMappingTest : public ::testing::Test {
protected:
    InputMappingTest() { mapping.SetWindowSize(800, 600); }
    // One frame as the window runs it.
    void Frame() {
        mapping.BeginFrame();
        input.BeginFrame();
        mapping.EndFrame();
    }
    Input input;
    InputMapping mapping{input};
};

TEST_F(InputMappingTest, MouseDragIsATouchAndThePrimaryAction) {
    mapping.Handle(MouseButton(true, 100, 500));
    Frame();
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, Touch::Phase::Began);
    EXPECT_EQ(input.Touches()[0].position, Vector2(100, 100)) << "y counts from the bottom";
    EXPECT_TRUE(input.GetPrimaryDown());

    mapping.Handle(MouseMotion(130, 490, 30, -10));
    mapping.Handle(MouseMotion(150, 480, 20, -10));
    Frame();
    EXPECT_EQ(input.Touches()[0].phase, Touch::Phase::Moved);
    EXPECT_EQ(input.Touches()[0].deltaPosition, Vector2(50, 20));
    Frame();
    EXPECT_EQ(input.Touches()[0].phase, Touch::Phase::Stationary);

    mapping.Handle(MouseButton(false, 150, 480));
    Frame();
    EXPECT_TRUE(input.GetPrimaryUp());
    EXPECT_TRUE(input.Touches().empty());
}

TEST_F(InputMappingTest, ClickWithinOneFrameIsStillSeen) {
    mapping.Handle(MouseButton(true, 10, 10));
    mapping.Handle(MouseButton(false, 10, 10));
    Frame();
    EXPECT_TRUE(input.GetPrimaryDown());
    Frame();
    EXPECT_TRUE(input.GetPrimaryUp());
}

TEST_F(InputMappingTest, LongDragsAreSwipesByTheirMainDirection) {
    struct Case {
        int dx, dy;
        SwipeDirection direction;
    };
    for (const Case& c :
         {Case{-200, 30, SwipeDirection::Left}, Case{180, -40, SwipeDirection::Right},
          Case{20, -150, SwipeDirection::Up}, Case{-10, 120, SwipeDirection::Down}}) {
        mapping.Handle(MouseButton(true, 400, 300));
        mapping.Handle(MouseMotion(400 + c.dx, 300 + c.dy, c.dx, c.dy));
        mapping.Handle(MouseButton(false, 400 + c.dx, 300 + c.dy));
        Frame();
        EXPECT_TRUE(input.SwipedThisFrame(c.direction)) << c.dx << "," << c.dy;
        Frame();
    }
    mapping.Handle(MouseButton(true, 400, 300));
    mapping.Handle(MouseButton(false, 440, 300));
    Frame();
    EXPECT_FALSE(input.SwipedThisFrame(SwipeDirection::Right)) << "a short drag is a tap";
}

TEST_F(InputMappingTest, FingersAreTouchesAndTouchMouseEventsAreIgnored) {
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    down.tfinger.fingerId = 77;
    down.tfinger.x = 0.5f;
    down.tfinger.y = 0.25f;
    mapping.Handle(down);
    SDL_Event echo = MouseButton(true, 400, 150);
    echo.button.which = SDL_TOUCH_MOUSEID;
    mapping.Handle(echo);
    Frame();
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].position, Vector2(400, 450));
    EXPECT_TRUE(input.GetPrimary());
    SDL_Event up = down;
    up.type = SDL_FINGERUP;
    up.tfinger.x = 0.25f;
    mapping.Handle(up);
    Frame();
    Frame();
    EXPECT_FALSE(input.GetPrimary());
    EXPECT_EQ(input.PointerPosition(), Vector2(200, 450)) << "the pointer stays where it lifted";
}

TEST_F(InputMappingTest, KeysAndControllerButtons) {
    mapping.Handle(Key(SDLK_ESCAPE));
    mapping.Handle(Key(SDLK_TAB, KMOD_LSHIFT));
    mapping.Handle(Key(SDLK_RETURN));
    Frame();
    EXPECT_TRUE(input.GetKeyDown("escape"));
    EXPECT_TRUE(input.GetKeyDown("shift+tab"));
    EXPECT_TRUE(input.GetKeyDown("return"));

    mapping.Handle(ControllerButton(true, SDL_CONTROLLER_BUTTON_A));
    mapping.Handle(ControllerButton(true, SDL_CONTROLLER_BUTTON_B));
    mapping.Handle(ControllerButton(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    mapping.Handle(ControllerButton(true, SDL_CONTROLLER_BUTTON_START));
    Frame();
    EXPECT_TRUE(input.GetPrimaryDown()) << "the south button is Fire1";
    EXPECT_TRUE(input.GetKeyDown("escape")) << "the east button is the back key";
    EXPECT_TRUE(input.GetKeyDown("tab"));
    EXPECT_TRUE(input.GetAppButtonDown());
    mapping.Handle(ControllerButton(false, SDL_CONTROLLER_BUTTON_A));
    Frame();
    EXPECT_TRUE(input.GetPrimaryUp());
}

TEST_F(InputMappingTest, RightDragTurnsTheHeadAsTheGyroscope) {
    const Quaternion rest = input.GyroscopeAttitude();
    mapping.Handle(MouseButton(true, 400, 300, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(mapping.LookCaptured());
    mapping.Handle(MouseMotion(400, 300, 150, 0));
    mapping.Handle(MouseMotion(400, 300, 0, 1000));
    EXPECT_FLOAT_EQ(mapping.Yaw(), 30);
    EXPECT_FLOAT_EQ(mapping.Pitch(), InputMapping::kMaxPitch);
    EXPECT_NE(input.GyroscopeAttitude(), rest);
    EXPECT_EQ(input.GyroscopeAttitude(),
              InputMapping::AttitudeForLook(30, InputMapping::kMaxPitch));
    Frame();
    EXPECT_TRUE(input.Touches().empty()) << "looking is no touch";
    EXPECT_FALSE(input.GetPrimary());
}

TEST(AudioMixerTest, MixesPlayingVoicesWithTheirVolumeAndFollowsTheEngine) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 1;
    clip->frequency = 100;
    clip->samples.assign(100, 0.5f);  // one second
    AudioMixer mixer(100);
    int owner = 0;
    mixer.SetVoices({{&owner, clip, 0.0, 0.5f, false}});
    float out[2 * 60];
    mixer.Mix(out, 60);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f) << "mono plays on both sides";
    // Close to the mixer's own cursor: it keeps its cursor; far: it jumps to the engine's.
    mixer.SetVoices({{&owner, clip, 0.62, 0.5f, false}});
    mixer.Mix(out, 60);
    EXPECT_FLOAT_EQ(out[2 * 39], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 40], 0.0f) << "the clip ended after 40 more samples";
    mixer.SetVoices({{&owner, clip, 0.1, 1.0f, true}});
    mixer.Mix(out, 60);
    EXPECT_FLOAT_EQ(out[2 * 59], 0.5f) << "a looping voice wraps";
}

// A stream that always has sound: a constant level, counting what was taken.
class SteadyStream : public AudioStream {
public:
    int AudioChannels() const override { return 1; }
    int AudioSampleRate() const override { return 100; }
    std::size_t ReadAudio(std::span<float> out) override {
        std::fill(out.begin(), out.end(), 0.5f);
        taken += out.size();
        return out.size();
    }
    std::size_t taken = 0;
};

TEST(AudioMixerTest, PullsAStreamOnlyAsFarAheadAsItsQueueAndPlaysItAtItsVolume) {
    SteadyStream stream;
    AudioMixer mixer(100);
    const std::vector<AudioMixer::StreamVoice> playing{{&stream, &stream, 0.5f}};
    mixer.PullStreams(playing);
    const auto queue = static_cast<std::size_t>(AudioMixer::kStreamSeconds * 100);
    EXPECT_EQ(stream.taken, queue);
    mixer.PullStreams(playing);
    EXPECT_EQ(stream.taken, queue) << "a full queue takes nothing more";

    float out[2 * 30];
    mixer.Mix(out, 30);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * (queue - 1)], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * queue], 0.0f) << "an empty queue is silence, not a repeat";
    mixer.PullStreams(playing);
    EXPECT_EQ(stream.taken, 2 * queue) << "refilled by what was played";

    mixer.PullStreams({});  // no longer playing
    mixer.Mix(out, 30);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

}  // namespace
}  // namespace engine
