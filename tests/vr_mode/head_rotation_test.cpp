// Head rotation without a headset: the gyroscope window's alignment, swipe control, drag
// rotation and double-tap walking.
#include "src/vr_mode/head_rotation.h"

#include "src/configuration/prefs_key.h"
#include "tests/vr_mode/vr_mode_fixture.h"

namespace orvana {
namespace {

using testing::AngleBetween;
using testing::VrModeTest;

// The attitude a phone held upright in landscape reports, turned `yaw` degrees.
engine::Quaternion PhoneUpright(float yaw) {
    // Starts from the rotation the scene should end up with and works back to what the sensor
    // would have to report.
    const engine::Quaternion scene_side =
        engine::math::Euler({-90, 0, 0}) * engine::math::Euler({0, yaw + 180, 0});
    // The conversion only flips the signs of z and w, so applying it twice gives the first value
    // back; that lets it serve as its own inverse here.
    return GyroscopeRotation::GyroToEngine(scene_side);
}

TEST_F(VrModeTest, GyroscopeWindowAlignsOnlyWithAnAttitudeAndAPlacedPlayer) {
    const engine::Quaternion start = engine::math::Euler({0, 40, 0});
    CameraTransform().SetLocalRotation(start);
    auto* gyro = player->AddComponent<GyroscopeRotation>();
    Frames(3);
    EXPECT_FALSE(gyro->allowGyroAttitude) << "no gyroscope: a zero attitude";
    EXPECT_TRUE(world.GetInput().GyroscopeEnabled());

    world.GetInput().SetGyroscope(true, PhoneUpright(0));
    Frames(3);
    EXPECT_FALSE(gyro->allowGyroAttitude) << "the player is not placed yet";
    EXPECT_LT(AngleBetween(CameraTransform().LocalRotation(), start), 0.01f);

    // The second of the two conditions: only with both an attitude and a placed player does the
    // gyroscope take over the camera.
    gyro->InitializePlayer();
    Frames(2);
    ASSERT_TRUE(gyro->allowGyroAttitude);
    EXPECT_LT(AngleBetween(CameraTransform().LocalRotation(), start), 0.05f)
        << "the first view faces the start direction";
    // The phone's turn is added to the start direction: 40 + 30 = 70 degrees.
    world.GetInput().SetGyroscope(true, PhoneUpright(30));
    Frames();
    EXPECT_LT(AngleBetween(CameraTransform().LocalRotation(), engine::math::Euler({0, 70, 0})),
              0.05f)
        << "turning the phone turns the view from there";
}

TEST_F(VrModeTest, GyroToEngineMirrorsZAndW) {
    // The quaternion's constructor takes w first, so 4 is w and 3 is z; these two change sign
    // while x and y stay.
    const engine::Quaternion q = GyroscopeRotation::GyroToEngine(engine::Quaternion(4, 1, 2, 3));
    EXPECT_EQ(q, engine::Quaternion(-4, 1, 2, -3));
}

TEST_F(VrModeTest, SwipeControlPitchesWithinLimitsAndTurnsTheBody) {
    auto* controller = camera_object->AddComponent<GyroController>();
    controller->speed = 90;
    Frames();
    Finger({500, 250}, {0, 250});  // half the screen height
    Frames();
    EXPECT_NEAR(controller->xRotation, 90, 1e-4);
    // Another 100 pixels would pitch further, but the angle is already at its limit.
    Finger({500, 250}, {0, 100});
    Frames();
    EXPECT_NEAR(controller->xRotation, 90, 1e-4) << "no further than 90";

    // A swipe to the right turns the body left: 90 below 0 reads as 270. Lifting the finger must
    // leave it there.
    Finger({500, 250}, {500, 0});  // half the screen width to the right
    Frames();
    EXPECT_NEAR(player->GetTransform().LocalEulerAngles().y, 270, 0.01f) << "90 to the left";
    NoFingers();
    Frames();
    EXPECT_NEAR(player->GetTransform().LocalEulerAngles().y, 270, 0.01f);
}

TEST_F(VrModeTest, DragAcrossTheScreenWidthTurnsHalfAround) {
    auto* rotation = world.CreateGameObject("Model")->AddComponent<TouchRotation>();
    rotation->rotationSensivity = 1;
    // The touch that begins a drag turns nothing; it only sets where the drag is measured from.
    Finger({0, 250}, {0, 0});
    Frames();
    Finger({1000, 250}, {1000, 0});
    Frames();
    EXPECT_FLOAT_EQ(rotation->xAngle, 180);
    // A second drag starts from the angles the first left.
    Finger({0, 250}, {0, 0});
    Frames();
    // Half of the 1000 pixel width adds 90 to the 180 already there; half of the 500 pixel height
    // gives 45.
    Finger({500, 0}, {500, -250});
    Frames();
    EXPECT_FLOAT_EQ(rotation->xAngle, 270);
    EXPECT_FLOAT_EQ(rotation->yAngle, 45);
}

TEST_F(VrModeTest, DoubleTapsStartAndStopWalking) {
    struct Case {
        int frames_between;  // at 60 frames a second
        bool walking;
    };
    // At 60 frames a second, 24 frames are 0.4 seconds and count as a double tap; 36 frames are
    // 0.6 seconds and do not.
    for (const Case& c : {Case{24, true}, Case{36, false}}) {
        engine::GameObject* body = world.CreateGameObject("Walker");
        auto* walk = body->AddComponent<VRWalk>();
        Frames();
        Tap();
        // Tap itself takes two frames, press and release, so this makes the two presses exactly
        // frames_between apart.
        Frames(c.frames_between - 2);
        Tap();
        EXPECT_EQ(walk->isWalking, c.walking) << c.frames_between;
        world.Destroy(body);
        // Lets more time pass than the longer gap, so that the last tap of one case cannot pair
        // with the first of the next.
        Frames(40);
    }
    auto* walk = player->AddComponent<VRWalk>();
    Frames();
    walk->Walk(true);
    const engine::Vector3 before = player->GetTransform().Position();
    // Sixty frames are one second, so the distance walked equals the speed.
    Frames(60);
    EXPECT_NEAR(glm::length(player->GetTransform().Position() - before), walk->speed, 0.05f);
    Tap();
    Frames(5);
    Tap();
    EXPECT_FALSE(walk->isWalking) << "two quick taps while walking stop it";
}

TEST_F(VrModeTest, PlayerFallingBelowTheLowestHeightReappearsAtTheStart) {
    // Stored before the component is added, as its first frame puts the player there, raised by
    // yOffset.
    engine::PlayerPrefs::SetVector3(PrefsKey::CurrentStartPosition, {2, 0, 3});
    auto* walk = player->AddComponent<VRWalk>();
    walk->freezeYPosition = false;
    walk->lowestYOffset = -5;
    Frames();
    EXPECT_EQ(player->GetTransform().Position(), engine::Vector3(2, walk->yOffset, 3));
    // A height of -6 is below the limit of -5. The player comes back at the stored height itself,
    // this time without yOffset.
    player->GetTransform().SetPosition({7, -6, 1});
    Frames();
    EXPECT_EQ(player->GetTransform().Position(), engine::Vector3(2, 0, 3));
}

}  // namespace
}  // namespace orvana
