// The viewing modes: which rotation method a viewer starts with, the ground menu's headset/flat
// switch with its drag offset, and the curved canvases' angle.
#include "src/vr_mode/vr_mode_switching.h"

#include <string>

#include "src/configuration/prefs_key.h"
#include "src/vr_mode/head_rotation.h"
#include "tests/vr_mode/vr_mode_fixture.h"

namespace orvana {
namespace {

using testing::AngleBetween;
using testing::VrModeTest;

// The rotation components start disabled, so the states checked afterwards come from
// ControllerSelector alone. No frame is stepped between adding the selector and the checks: it has
// to read the stored mode and set both components while it is being added. Each case uses a new
// body, so nothing carries over from the one before.
TEST_F(VrModeTest, TheStoredModeEnablesOneRotationMethodOrNone) {
    struct Case {
        std::string mode;
        bool gyroscope, controller;
    };
    for (const Case& c :
         {Case{"SceneLoader360", true, false}, Case{"SceneLoaderNonGyro", false, true},
          Case{"", false, true}, Case{"VRSceneLoader", false, false}}) {
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, c.mode);
        engine::GameObject* body = world.CreateGameObject("Body " + c.mode);
        auto* gyro = body->AddComponent<GyroscopeRotation>();
        auto* controller = body->AddComponent<GyroController>();
        gyro->SetEnabled(false);
        controller->SetEnabled(false);
        body->AddComponent<ControllerSelector>();
        EXPECT_EQ(gyro->Enabled(), c.gyroscope) << c.mode;
        EXPECT_EQ(controller->Enabled(), c.controller) << c.mode;
    }
}

class HeadsetModeSwitchTest : public VrModeTest {
protected:
    // Each test starts in headset mode with the "cardboard" device loaded and enabled, so the
    // first toggle always leads to the flat view and the second one back.
    void SetUp() override {
        VrModeTest::SetUp();
        item = world.CreateGameObject("Toggle VR")->AddComponent<HeadsetModeSwitch>();
        engine::VrDevice::LoadDeviceByName("cardboard");
        engine::VrDevice::SetEnabled(true);
        Frames();
    }
    HeadsetModeSwitch* item = nullptr;
};

TEST_F(HeadsetModeSwitchTest, TwoClicksReturnToTheHeadsetWithCamerasReset) {
    item->ToggleHeadsetMode();
    // The switch is checked only after two frames, because it need not be complete when
    // ToggleHeadsetMode returns.
    Frames(2);
    EXPECT_FALSE(engine::VrDevice::Enabled());
    EXPECT_EQ(engine::VrDevice::LoadedDeviceName(), "");
    EXPECT_FALSE(engine::PlayerPrefs::GetBool(PrefsKey::IsVRMode));
    EXPECT_TRUE(world.GetInput().GyroscopeEnabled());

    // Moves the camera off its origin first; otherwise the position check after the return would
    // pass even without a reset.
    CameraTransform().SetLocalPosition({0.1f, 0, 0});
    item->ToggleHeadsetMode();
    Frames(2);
    EXPECT_TRUE(engine::VrDevice::Enabled());
    EXPECT_EQ(engine::VrDevice::LoadedDeviceName(), "cardboard");
    EXPECT_TRUE(engine::PlayerPrefs::GetBool(PrefsKey::IsVRMode));
    EXPECT_FALSE(world.GetInput().GyroscopeEnabled());
    EXPECT_EQ(CameraTransform().LocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_LT(AngleBetween(CameraTransform().LocalRotation(), engine::math::Identity()), 0.01f);
}

TEST_F(HeadsetModeSwitchTest, DragOfOneFingerTurnsTheFlatViewAndTheOffsetStays) {
    // A gyroscope lying still in the pose that makes the formula's rest view the identity.
    world.GetInput().SetGyroscope(true, glm::inverse(engine::math::Euler({90, 0, 0})) *
                                            glm::inverse(engine::math::Euler({0, 0, 180})));
    item->ToggleHeadsetMode();
    Frames(2);
    const engine::Quaternion rest = CameraTransform().LocalRotation();
    EXPECT_LT(AngleBetween(rest, engine::math::Identity()), 0.01f);

    // A sideways move of 50 adds 10 to the offset, 0.2 degrees per unit. The view turns the other
    // way, and -10 degrees reads back as 350.
    Finger({600, 250}, {50, 0});
    Frames();
    EXPECT_FLOAT_EQ(item->dragYawDegrees, 10);
    EXPECT_NEAR(CameraTransform().LocalEulerAngles().y, 350, 0.01f) << "the yaw decreases by 10";

    engine::Touch second;
    second.fingerId = 1;
    second.phase = engine::Touch::Phase::Moved;
    second.deltaPosition = {80, 0};
    // Keeps the first touch and adds a moving second one. At the same rate its 80 units would add
    // 16 degrees if it were counted.
    world.GetInput().SetTouches({world.GetInput().Touches().front(), second});
    Frames();
    EXPECT_FLOAT_EQ(item->dragYawDegrees, 10) << "two fingers change nothing";

    // The finger is lifted before toggling so that no further drag mixes in. One toggle goes to
    // the headset, which resets the camera, and the next comes back; the yaw of 350 must then come
    // from the kept offset.
    NoFingers();
    item->ToggleHeadsetMode();
    Frames(2);
    item->ToggleHeadsetMode();
    Frames(2);
    EXPECT_FLOAT_EQ(item->dragYawDegrees, 10);
    EXPECT_NEAR(CameraTransform().LocalEulerAngles().y, 350, 0.01f);
}

TEST_F(VrModeTest, CurvedCanvasesAreShownAt270Degrees) {
    engine::GameObject* canvas = world.CreateGameObject("Curved");
    {
        // The starting angle of 180 is set inside the build scope, and the result is read once the
        // scope has closed, without stepping a frame. The controller must therefore have replaced
        // the angle by then.
        engine::World::BuildScope build(world);
        canvas->AddComponent<CurvedCanvas>()->Angle = 180;
        canvas->AddComponent<CurvedCanvasAngleController>();
    }
    EXPECT_FLOAT_EQ(canvas->GetComponent<CurvedCanvas>()->Angle, 270);
}

}  // namespace
}  // namespace orvana
