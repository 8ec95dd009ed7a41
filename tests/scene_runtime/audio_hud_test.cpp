// Scene audio and HUD: the music's ducking counted per user and its 50-step fade, the countdown
// text, and the displays that face the student.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/input/touch_screen_keyboard.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/audio_manager.h"
#include "src/scene_runtime/hud.h"
#include "src/scene_runtime/scene_behaviours.h"
#include "src/scene_runtime/sop_timer.h"

namespace orvana {
namespace {

// Checks the scene's audio, timer, keyboard and viewer-facing panels by building a small world,
// stepping it frame by frame and reading back volume, text, transform or alpha. Objects are
// created and wired inside a BuildScope, which closes before the first step. The audio tests share
// a fixture that GoogleTest makes anew for each test, while the others build their worlds locally.
// Some worlds get a coarse frame time so that durations fall on known frames. Where a table holds
// steps rather than cases, its changes pile up in one world, so their order matters.
class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest() {
        // The scope lasts until the constructor ends, so bgmSource is assigned before building is
        // over and before any test steps the world.
        engine::World::BuildScope build(world);
        music = world.CreateGameObject("BGM Music")->AddComponent<engine::AudioSource>();
        manager = world.CreateGameObject("Audio Manager")->AddComponent<AudioManager>();
        manager->bgmSource = music;
        // Bare objects without components: they only stand for two different users when passed to
        // FadeToBGM.
        narration = world.CreateGameObject("Popup");
        video = world.CreateGameObject("Video");
    }
    // Long enough for every queued fade of one second to end.
    void Settle() {
        // 240 frames are 4 s at 60 frames a second. The tests queue at most two fades of 1 s
        // before settling, so there is time to spare.
        for (int frame = 0; frame < 240; ++frame)
            world.Step();
    }

    engine::World world;
    // These point to objects made in `world`, and the fixture does not delete them.
    engine::AudioSource* music = nullptr;
    AudioManager* manager = nullptr;
    engine::GameObject* narration = nullptr;
    engine::GameObject* video = nullptr;
};

TEST_F(AudioManagerTest, AFadeFromFullToSilenceTakesFiftyStepsOfTheWait) {
    int steps = 0;
    float last = music->volume;
    // The arguments are the volume to reach, the object that asks for it and the length of the
    // fade in seconds.
    manager->FadeToBGM(0, narration, 1);
    // Runs well past the 50 steps expected, so a fade that took too many steps would be counted as
    // well.
    for (int frame = 0; frame < 120; ++frame) {
        world.Step();
        // Only a real drop counts as a step; a frame in which the volume holds adds nothing.
        if (music->volume < last)
            ++steps;
        last = music->volume;
    }
    EXPECT_EQ(steps, 50) << "each step waits 0.016 s, one frame at 60 frames a second";
    // Compared exactly: the fade must land on 0 itself, not on a remainder left by fifty float
    // subtractions.
    EXPECT_EQ(music->volume, 0);
    EXPECT_FALSE(manager->IsAdjusting());
}

TEST_F(AudioManagerTest, MusicReturnsOnlyWhenTheLastUserHasRestored) {
    manager->FadeToBGM(0, narration, 1);
    manager->FadeToBGM(0, video, 1);
    Settle();
    EXPECT_EQ(music->volume, 0);
    // Both fades are over by now, yet both users still count, because a user leaves by restoring
    // and not when its fade ends.
    EXPECT_EQ(manager->AudioUserCount(), 2u);

    manager->FadeToBGM(1, narration, 1);
    // Settling before the check gives a fade that wrongly started here the time to show in the
    // volume.
    Settle();
    EXPECT_EQ(music->volume, 0) << "the video still needs silence";
    manager->FadeToBGM(1, video, 1);
    Settle();
    EXPECT_EQ(music->volume, 1);
    EXPECT_EQ(manager->AudioUserCount(), 0u);
}

// Ducks are counted per user. The popup goes 0, 1, 2, then 1 after its first restore; the video's
// restore finds no duck of its own and must not use up the popup's last one; the popup's second
// restore brings it to 0 and the music back to 1.
TEST_F(AudioManagerTest, DuckingTwiceNeedsTwoRestoresAndAStrangersRestoreOnlyFadesWhenAlone) {
    manager->FadeToBGM(0, narration, 1);
    manager->FadeToBGM(0, narration, 1);
    Settle();
    manager->FadeToBGM(1, narration, 1);
    Settle();
    EXPECT_EQ(music->volume, 0);
    manager->FadeToBGM(1, video, 1) /* never ducked */;
    Settle();
    EXPECT_EQ(music->volume, 0) << "one duck of the popup remains";
    manager->FadeToBGM(1, narration, 1);
    Settle();
    EXPECT_EQ(music->volume, 1);
}

TEST_F(AudioManagerTest, ASecondManagerDestroysItself) {
    // Not read after the step, since the component is expected to be gone by then; the instance
    // and the number of managers are checked instead.
    AudioManager* second = nullptr;
    {
        engine::World::BuildScope build(world);
        second = world.CreateGameObject("Another")->AddComponent<AudioManager>();
    }
    // One frame is run before looking, so the removal need not be complete when the component is
    // added.
    world.Step();
    EXPECT_EQ(AudioManager::instance(), manager);
    EXPECT_EQ(world.FindObjectsOfType<AudioManager>().size(), 1u);
    (void)second;
}

TEST(SOPTimerTest, CountsDownWholeSecondsInItsTwoTextForms) {
    struct Case {
        std::int32_t seconds;
        const char* text;
    };
    // Minutes are filled up to two digits and seconds are not: 61 s is 1 minute and 1 second and
    // reads "01:1", while 599 s is 9 minutes and 59 seconds and reads "09:59".
    const Case cases[] = {{900, "Time: 15:0"},
                          {600, "Time: 10:0"},
                          {599, "Time: 09:59"},
                          {61, "Time: 01:1"},
                          {0, "Time: 00:0"}};
    for (const Case& c : cases)
        EXPECT_EQ(SOPTimer::TimeText(c.seconds), c.text);

    // 0.25 has an exact binary form, so more than a thousand added frame times reach whole seconds
    // without rounding drift.
    engine::World world(0.25);  // four frames a second, exactly
    engine::Text* text = nullptr;
    SOPTimer* timer = nullptr;
    {
        engine::World::BuildScope build(world);
        engine::GameObject* object = world.CreateGameObject("Timer");
        text = object->AddComponent<engine::Text>();
        timer = object->AddComponent<SOPTimer>();
        timer->question_time_limit_minutes = 15;
        timer->timerText = text;
    }
    // The first frame shows the full limit, 15 * 60 = 900 s, before a second has been taken off.
    world.Step();
    EXPECT_EQ(text->GetText(), "Time: 15:0");
    // 301 * 4 = 1204 frames make 301 s, and 900 - 301 = 599 s, which also takes the text across
    // the ten-minute mark.
    for (int frame = 0; frame < 301 * 4; ++frame)
        world.Step();
    // A second passes at the first frame that reaches it; the remainder is dropped.
    EXPECT_EQ(text->GetText(), "Time: 09:59");
    EXPECT_TRUE(timer->QuizInProgress());
}

TEST(FaceTest, PanelsFacingTheStudentStayUpright) {
    engine::World world;
    engine::GameObject* panel = nullptr;
    HUD* hud = nullptr;
    {
        engine::World::BuildScope build(world);
        engine::GameObject* player = world.CreateGameObject("Player");
        player->SetTag("Player");
        player->GetTransform().SetPosition({0, 1.6f, 0});
        player->GetTransform().SetEulerAngles({0, 90, 0});
        panel = world.CreateGameObject("Panel");
        // The panel is 1.4 higher than the player and starts with pitch, yaw and roll all off, so
        // staying upright means that the height difference must not tilt it and that all three
        // angles are corrected.
        panel->GetTransform().SetPosition({0, 3, 4});
        panel->GetTransform().SetEulerAngles({30, 10, 20});
        panel->AddComponent<FaceToCameraComponent>();
        hud = world.CreateGameObject("Score HUD")->AddComponent<HUD>();
        hud->distance = 3;
    }
    world.Step();
    // Angles in (-180, 180].
    auto wrapped = [](float degrees) { return degrees > 180 ? degrees - 360 : degrees; };
    // The panel lies along +z from the player, so a yaw of 0 points its forward away from the
    // viewer. Wrapping matters because a tiny negative angle may come back as nearly 360, which
    // would fail a comparison with 0.
    const engine::Vector3 angles = panel->GetTransform().EulerAngles();
    EXPECT_NEAR(wrapped(angles.x), 0, 1e-3f);
    EXPECT_NEAR(wrapped(angles.z), 0, 1e-3f);
    EXPECT_NEAR(wrapped(angles.y), 0, 1e-3f)
        << "it turns its back to the camera, face to the student";

    int raised = 0;
    // Added after the first frame, so the count covers only the direct call to UpdatePosition
    // below.
    hud->onPositionUpdated.AddListener([&] { ++raised; });
    hud->UpdatePosition();
    EXPECT_EQ(raised, 1);
    // A heading of 90 degrees turns forward from +z to +x, so 3 units ahead of (0, 1.6, 0) is (3,
    // 1.6, 0).
    const engine::Vector3 placed = hud->GetTransform().Position();
    EXPECT_NEAR(glm::distance(placed, engine::Vector3(3, 1.6f, 0)), 0, 1e-4f)
        << "3 units ahead along the player's heading";
}

// The eye of a test world: the player tagged "Player", at eye height, looking along `heading`
// and pitched by `pitch` degrees (down when positive).
engine::GameObject* EyeAt(engine::World& world, float heading, float pitch) {
    engine::GameObject* player = world.CreateGameObject("Player");
    player->SetTag("Player");
    player->GetTransform().SetPosition({0, 1.6f, 0});
    // The angles go in as pitch, heading, roll, so the first two are in the reverse order of the
    // parameters.
    player->GetTransform().SetEulerAngles({pitch, heading, 0});
    return player;
}

TEST(PanelInViewTest, StandsWhereTheStudentLooksWhenShownAndFollowsOnlyWhenAsked) {
    engine::World world;
    PanelInView* placed = nullptr;
    PanelInView* following = nullptr;
    engine::GameObject* eye = nullptr;
    {
        engine::World::BuildScope build(world);
        // Looking 40 degrees down and to the right (at the ground menu, say).
        eye = EyeAt(world, 90, 40);
        engine::GameObject* panel = world.CreateGameObject("Panel");
        // Built inactive so that showing it later is a separate event, which happens when the eye
        // already has its pose.
        panel->SetActive(false);
        placed = panel->AddComponent<PanelInView>();
        engine::GameObject* timer = world.CreateGameObject("Timer");
        timer->SetActive(false);
        following = timer->AddComponent<PanelInView>();
        following->follow = true;
        following->elevation = 30;
    }
    // No frame is stepped between showing the panels and reading their positions, so activation
    // itself must place them.
    placed->GetGameObject().SetActive(true);
    following->GetGameObject().SetActive(true);
    const engine::Vector3 where = placed->GetTransform().Position();
    // With the view 40 degrees down, 2 m along it is about 1.53 ahead on x and 1.29 down, which
    // puts the panel at a height of about 0.31.
    const float down = std::sin(glm::radians(40.0f)), ahead = std::cos(glm::radians(40.0f));
    EXPECT_NEAR(glm::distance(where, engine::Vector3(2 * ahead, 1.6f - 2 * down, 0)), 0, 1e-4f)
        << "2 m along the view";
    // The elevation of 30 is added to a view that is 40 degrees down, leaving 10 degrees down: 1.6
    // - 2 * sin(10°) is about 1.25.
    EXPECT_NEAR(following->GetTransform().Position().y, 1.6f - 2 * std::sin(glm::radians(10.0f)),
                1e-4f)
        << "30 degrees above the view's centre";
    // Facing the student, upright: its forward runs from the eye through it, without roll.
    const engine::Vector3 forward = placed->GetTransform().Forward();
    // The panel leans with the line of sight, so its forward has the x part cos(40°), about 0.77,
    // and not 1.
    EXPECT_NEAR(forward.x, ahead, 1e-4f);
    EXPECT_NEAR(placed->GetTransform().Right().y, 0, 1e-4f);

    // The view is now level towards -z. With its elevation of 30 the following panel should reach
    // z = -2 * cos(30°), about -1.73, which passes the limit of -1.5 below.
    eye->GetTransform().SetEulerAngles({0, 180, 0});
    world.Step();
    EXPECT_NEAR(glm::distance(placed->GetTransform().Position(), where), 0, 1e-4f)
        << "a placed panel stays where it was shown";
    EXPECT_LT(following->GetTransform().Position().z, -1.5f) << "a following one turns along";
}

TEST(ReadingDistanceScalerTest, ScalesWithItsDistanceToTheEyeDividingOutTheScaleAboveIt) {
    struct Case {
        float distance;  // from the eye, metres
        float parent;    // the interaction's scale
        float expected;  // the canvas's world scale
    };
    // The world scale expected is 0.3208 * max(distance, 0.75) / 2. At 8 m that is four times
    // 0.3208, and under a parent scaled by 2 the canvas's own scale must be half of it. At 0.2 m
    // the floor of 0.75 applies, giving the factor 0.375.
    const Case cases[] = {
        {2, 1, 0.3208f},      // at reading distance: the reading scale
        {8, 1, 4 * 0.3208f},  // four times as far: four times as large, so as large to the eye
        {8, 2, 4 * 0.3208f},  // a teacher's scale of 2 above it changes nothing to the eye
        {0.2f, 1, 0.375f * 0.3208f},  // nearer than 0.75 m it stops shrinking
    };
    for (const Case& c : cases) {
        engine::World world;
        ReadingDistanceScaler* scaler = nullptr;
        {
            engine::World::BuildScope build(world);
            EyeAt(world, 0, 0);
            engine::GameObject* root = world.CreateGameObject("Popup");
            // At eye height and straight ahead, so the distance to the eye is simply the z value.
            root->GetTransform().SetPosition({0, 1.6f, c.distance});
            root->GetTransform().SetLocalScale(engine::Vector3(c.parent));
            engine::GameObject* canvas =
                world.CreateGameObject("Popup Canvas", &root->GetTransform());
            scaler = canvas->AddComponent<ReadingDistanceScaler>();
        }
        world.Step();
        const engine::Vector3 scale = scaler->GetTransform().LossyScale();
        EXPECT_NEAR(scale.x, c.expected, 1e-4f) << c.distance << " m, parent " << c.parent;
        EXPECT_NEAR(scale.y, c.expected, 1e-4f);
        EXPECT_NEAR(scaler->GetTransform().Forward().z, 1, 1e-4f) << "faces the student";
    }
}

// The scale is worked out again after every move of the eye, the popup or what holds it, or a
// changed setting; a frame in which nothing moved leaves the canvas untouched.
TEST(ReadingDistanceScalerTest, FollowsEveryMoveAndRestsWhileNothingMoves) {
    engine::World world;
    engine::GameObject* eye = nullptr;
    engine::GameObject* root = nullptr;
    ReadingDistanceScaler* scaler = nullptr;
    {
        engine::World::BuildScope build(world);
        eye = EyeAt(world, 0, 0);
        root = world.CreateGameObject("Popup");
        root->GetTransform().SetPosition({0, 1.6f, 2});
        scaler = world.CreateGameObject("Popup Canvas", &root->GetTransform())
                     ->AddComponent<ReadingDistanceScaler>();
    }
    const float reading = 0.3208f;
    // Changes add up from step to step: the distance goes 2, 4, then 8 m, giving factors 1, 2 and
    // 4. Halving the reading distance from 2 to 1 then makes it 8 / 1 = 8, and turning the eye
    // leaves the distance alone.
    const struct {
        const char* what;
        std::function<void()> change;
        float expected;  // the canvas's world scale after it
    } steps[] = {
        {"the first frame", [] {}, reading},
        {"the eye steps back 2 m",
         [&] {
             eye->GetTransform().SetPosition({0, 1.6f, -2});
         },
         2 * reading},
        {"the popup is moved 4 m on",
         [&] {
             root->GetTransform().SetPosition({0, 1.6f, 6});
         },
         4 * reading},
        {"the reading distance is halved", [&] { scaler->readingDistance /= 2; }, 8 * reading},
        {"the eye turns away: the popup turns with it, its scale stays",
         [&] {
             eye->GetTransform().SetEulerAngles({0, 90, 0});
         },
         8 * reading},
    };
    for (const auto& step : steps) {
        step.change();
        world.Step();
        EXPECT_NEAR(scaler->GetTransform().LossyScale().x, step.expected, 1e-4f) << step.what;
        // Eye and popup stay on one line along z, so facing the student means a forward of +z
        // after every step, even when the eye's heading becomes 90.
        EXPECT_NEAR(scaler->GetTransform().Forward().z, 1, 1e-4f) << step.what;
        // Taken after the frame that applied the change, so only what the next, idle frame does to
        // the canvas is judged.
        const std::uint64_t marks = world.TransformMarks();
        world.Step();
        EXPECT_FALSE(scaler->GetTransform().MovedSince(marks))
            << step.what << ": a frame in which nothing moved sets nothing";
    }
}

TEST(HeadingFollowerTest, StaysWhileTheStudentLooksOverItAndComesAlongWhenTheyTurnAway) {
    engine::World world;
    engine::GameObject* eye = nullptr;
    HeadingFollower* menu = nullptr;
    {
        engine::World::BuildScope build(world);
        eye = EyeAt(world, 0, 0);
        menu = world.CreateGameObject("Ground Menu")->AddComponent<HeadingFollower>();
    }
    world.Step();
    const engine::Vector3 first = menu->GetTransform().Position();
    // 28 degrees below the view at 2 m: the height is about 0.66 and the distance ahead 2 *
    // cos(28°), about 1.77.
    EXPECT_NEAR(first.y, 1.6f - 2 * std::sin(glm::radians(28.0f)), 1e-4f) << "below the eye";
    EXPECT_NEAR(first.x, 0, 1e-4f);
    EXPECT_GT(first.z, 1.5f) << "ahead";

    eye->GetTransform().SetEulerAngles({0, 30, 0});
    // Half a second, long enough for a delayed or gradual swing to show.
    for (int frame = 0; frame < 30; ++frame)
        world.Step();
    EXPECT_NEAR(menu->Heading(), 0, 1e-4f) << "looking 30 degrees aside leaves it where it is";

    eye->GetTransform().SetEulerAngles({0, 90, 0});
    world.Step();
    EXPECT_GT(menu->Heading(), 0);
    EXPECT_LT(menu->Heading(), 10) << "it swings after the view, not at once";
    // Another second must be enough for the swing to finish on the new heading, without stopping
    // short or overshooting.
    for (int frame = 0; frame < 60; ++frame)
        world.Step();
    EXPECT_NEAR(menu->Heading(), 90, 1e-3f);
    EXPECT_GT(menu->GetTransform().Position().x, 1.5f) << "in front of the turned view";
}

TEST(ShownWhollyInViewTest, ACaptionShowsOnlyWhileItIsInViewWhole) {
    // A 240 x 40 caption at the reading scale, 4 m ahead of the eye's height, pushed `x` metres
    // to the side: the view (60 degrees high, 16:9) is 4.1 m wide on either side there.
    struct Case {
        float x;
        float alpha;
    };
    // 3.5 and 4.0 lie on either side of the limit: at 4.0 the caption's centre is still within the
    // 4.1 m, but its outer edge is not, so it must be hidden.
    for (const Case& c : {Case{0, 1}, Case{3.5f, 1}, Case{4.0f, 0}, Case{9, 0}}) {
        engine::World world;
        engine::CanvasGroup* group = nullptr;
        {
            engine::World::BuildScope build(world);
            // This test adds no camera, so the object tagged "Player" serves as the eye.
            EyeAt(world, 0, 0);
            engine::GameObject* caption = world.CreateGameObject("Caption");
            caption->AddComponent<engine::Canvas>();
            caption->AddComponent<engine::RectTransform>()->sizeDelta = {240, 40};
            caption->GetTransform().SetPosition({c.x, 1.6f, 4});
            caption->GetTransform().SetLocalScale(engine::Vector3(0.3208f));
            group = caption->AddComponent<engine::CanvasGroup>();
            caption->AddComponent<ShownWhollyInView>();
        }
        // 1280 x 720 gives the 16:9 shape that the expected widths rest on, so it is set before
        // the frame that decides.
        world.GetInput().SetScreenSize(1280, 720);
        world.Step();
        EXPECT_EQ(group->alpha, c.alpha) << c.x << " m aside";
    }
}

// The answer is kept only while nothing it depends on moves or changes: each of these changes
// shows or hides the caption in the frame that follows it.
TEST(ShownWhollyInViewTest, EveryMoveOfTheEyeOrTheCaptionAndEveryChangeOfTheViewIsSeen) {
    engine::World world;
    engine::GameObject* eye = nullptr;
    engine::Camera* camera = nullptr;
    engine::GameObject* caption = nullptr;
    engine::CanvasGroup* group = nullptr;
    {
        engine::World::BuildScope build(world);
        eye = world.CreateGameObject("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->GetTransform().SetPosition({0, 1.6f, 0});
        camera = eye->AddComponent<engine::Camera>();
        caption = world.CreateGameObject("Caption");
        caption->AddComponent<engine::Canvas>();
        caption->AddComponent<engine::RectTransform>()->sizeDelta = {240, 40};
        caption->GetTransform().SetPosition({0, 1.6f, 4});
        caption->GetTransform().SetLocalScale(engine::Vector3(0.3208f));
        group = caption->AddComponent<engine::CanvasGroup>();
        caption->AddComponent<ShownWhollyInView>();
    }
    world.GetInput().SetScreenSize(1280, 720);
    // Each step starts from what the last one left, and most of them flip the answer, so an
    // outdated one would show. At 640 x 720 the view reaches only about 2.05 m to the side at 4 m,
    // which hides the caption at 3.5.
    const struct {
        const char* what;
        std::function<void()> change;
        float alpha;
    } steps[] = {
        {"ahead", [] {}, 1},
        {"the caption moved aside",
         [&] {
             caption->GetTransform().SetPosition({9, 1.6f, 4});
         },
         0},
        {"and back",
         [&] {
             caption->GetTransform().SetPosition({3.5f, 1.6f, 4});
         },
         1},
        {"a narrower window", [&] { world.GetInput().SetScreenSize(640, 720); }, 0},
        {"a wider one again", [&] { world.GetInput().SetScreenSize(1280, 720); }, 1},
        {"a narrower view", [&] { camera->fieldOfView /= 2; }, 0},
        {"the eye turned to it",
         [&] {
             // The caption is 3.5 aside and 4 ahead, and atan(3.5 / 4) is about 41 degrees, so
             // this puts it near the middle of the narrowed view.
             eye->GetTransform().SetEulerAngles({0, 41, 0});
         },
         1},
        {"the caption grew",
         [&] {
             caption->GetComponent<engine::RectTransform>()->sizeDelta = {4000, 40};
         },
         0},
        {"another eye, looking away, became the main one",
         [&] {
             // The size goes back first, so that the change of camera alone is what hides the
             // caption.
             caption->GetComponent<engine::RectTransform>()->sizeDelta = {240, 40};
             eye->SetTag("Untagged");
             engine::GameObject* other = world.CreateGameObject("Other Camera");
             other->SetTag(engine::Camera::kMainCameraTag);
             other->GetTransform().SetPosition({0, 1.6f, 0});
             // 221 is 41 + 180: this camera looks exactly away from where the first one looks.
             other->GetTransform().SetEulerAngles({0, 221, 0});
             other->AddComponent<engine::Camera>();
         },
         0},
        {"and the first again",
         [&] {
             // The tag is taken off one camera before the other gets it, so two are never tagged
             // as the main one at once.
             world.Find("Other Camera")->SetTag("Untagged");
             eye->SetTag(engine::Camera::kMainCameraTag);
         },
         1},
        {"its group changed by another hand",
         [&] {
             caption->GetComponent<engine::RectTransform>()->sizeDelta = {240, 40};
             // This frame lets the answer settle with the caption shown. The alpha set next is
             // then the only difference, and it must be put back to 1 although nothing moved.
             world.Step();
             group->alpha = 0.5f;
         },
         1},
    };
    for (const auto& step : steps) {
        step.change();
        world.Step();
        EXPECT_EQ(group->alpha, step.alpha) << step.what;
        // An idle frame, in which a kept answer must still hold.
        world.Step();
        EXPECT_EQ(group->alpha, step.alpha) << step.what << ", a frame later";
    }
}

TEST(SmallBehavioursTest, SpinBobAndPressedLookFollowTheClock) {
    engine::World world(0.25);
    Rotate* spinner = nullptr;
    engine::GameObject* indicator = nullptr;
    ButtonAnimation* button = nullptr;
    auto selected = std::make_shared<engine::Texture>();
    auto deselected = std::make_shared<engine::Texture>();
    {
        engine::World::BuildScope build(world);
        engine::GameObject* player = world.CreateGameObject("Player");
        player->SetTag("Player");
        // The player is 2 below the indicator. Tilting towards them would bring the dot product
        // checked below down to about 0.89, so the test tells a turn about the vertical axis from
        // a full look-at.
        player->GetTransform().SetPosition({4, 0, 0});
        spinner = world.CreateGameObject("Spinner")->AddComponent<Rotate>();
        indicator = world.CreateGameObject("Audio Indicator");
        indicator->GetTransform().SetPosition({0, 2, 0});
        indicator->AddComponent<AudioIndicator>();
        engine::GameObject* icon = world.CreateGameObject("Button");
        button = icon->AddComponent<ButtonAnimation>();
        button->image = icon->AddComponent<engine::Image>();
        button->selectedSprite = selected;
        button->deselectedSprite = deselected;
    }
    world.Step();  // Start records the origin
    button->PlayPressedAnimation();
    // The pressed sprite is there at once, before a frame has run. The next frame lasts 0.25 s,
    // longer than the 0.15 s of the press, so one step is enough to bring the other sprite back.
    EXPECT_EQ(button->image->sprite, selected);
    world.Step();
    EXPECT_EQ(button->image->sprite, deselected) << "0.15 s later";
    for (int i = 0; i < 2; ++i)
        world.Step();
    // Four frames of 0.25 s at 100 degrees a second.
    EXPECT_NEAR(spinner->GetTransform().EulerAngles().y, 100, 1e-3f);
    const engine::Transform& bob = indicator->GetTransform();
    // Of the four frames the first only starts the motion, which leaves 3 * 0.25 = 0.75 s: 2 + 0.1
    // * sin(3.75) is about 1.94.
    EXPECT_NEAR(bob.Position().y, 2 + 0.1f * std::sin(0.75f * 5), 1e-4f)
        << "0.75 s after it started, with the first frame";
    EXPECT_NEAR(glm::dot(bob.Forward(), engine::Vector3(1, 0, 0)), 1, 1e-4f)
        << "turned to the player about the vertical axis only";
}

TEST(SmallBehavioursTest, TheNumberPadTakesSixDigitsTypedOnTheKeysUntilReturn) {
    engine::World world(0.1);
    DemoScene* demo = nullptr;
    {
        engine::World::BuildScope build(world);
        demo = world.CreateGameObject("Demo")->AddComponent<DemoScene>();
    }
    world.Step();
    EXPECT_EQ(demo->GetKeyboard(), nullptr);
    demo->OpenNumpadKeyboard();
    // This same pointer is read again after Return, so the closed keyboard must keep its text and
    // status.
    engine::TouchScreenKeyboard* keyboard = demo->GetKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->type(), engine::TouchScreenKeyboardType::NumberPad);
    EXPECT_TRUE(keyboard->hideInput());
    // Presses the given keys together and runs one frame to take them in, so separate calls fix
    // the order of the digits.
    auto press = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            world.GetInput().PressKey(key);
        world.Step();
    };
    // The text grows as "0", "04", "047", goes back to "04" on backspace, then takes 1, 1, 2 and 3
    // to reach "041123", where the 9 finds it full.
    press({"0"});
    press({"a", "keypad 4"});  // a letter is not a digit
    press({"7"});
    press({"backspace"});
    press({"1"});
    press({"1"});
    press({"2"});
    press({"3"});
    press({"9"});  // over the six-character limit
    EXPECT_EQ(keyboard->text(), "041123");
    press({"return"});
    EXPECT_EQ(keyboard->status(), engine::TouchScreenKeyboard::Status::Done);
    press({"5"});
    EXPECT_EQ(keyboard->text(), "041123") << "a closed keyboard takes nothing";
}

}  // namespace
}  // namespace orvana
