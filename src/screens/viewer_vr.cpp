// The head carries both rotation methods, disabled; the screen's rotation choice enables one or
// adds the component that chooses.
#include "src/screens/viewer_vr.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/services/vr_device.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/screens/viewer_screens.h"
#include "src/vr_mode/bluetooth_settings.h"
#include "src/vr_mode/head_rotation.h"
#include "src/vr_mode/vr_mode_switching.h"

namespace orvana {
namespace {

constexpr std::string_view kMainCamera = "Main Camera";

// Main Camera under the player: the head. Both rotation methods sit on it, disabled; the selector
// (or the screen's own mode) enables one.
void ComposeHead(engine::World& world, const ViewerScreen& screen, engine::GameObject& player,
                 LoadAssetsFromPersistenceFile& loader) {
    // Parenting the camera to the player lets the player carry the head along while the rotation
    // components turn the head itself.
    engine::GameObject* head =
        world.CreateGameObject(std::string(kMainCamera), &player.GetTransform());
    head->SetTag(engine::Camera::kMainCameraTag);
    head->AddComponent<engine::Camera>();
    auto* gyro = head->AddComponent<GyroscopeRotation>();
    auto* controller = head->AddComponent<GyroController>();
    controller->Controller = GyroController::CameraMode::SWIPE_CONTROLLED;
    // Both start disabled so that two components never turn the camera at once; the switch below
    // enables at most one directly.
    gyro->SetEnabled(false);
    controller->SetEnabled(false);
    switch (screen.rotation) {
        case RotationMethod::FromPreference:
            head->AddComponent<ControllerSelector>();
            break;
        case RotationMethod::Gyroscope:
            gyro->SetEnabled(true);
            break;
        case RotationMethod::Touch:
            controller->SetEnabled(true);
            break;
        case RotationMethod::HeadsetTracking:
            // Neither rotation component is enabled here: the headset supplies the head's pose,
            // and a second source would fight it.
            head->AddComponent<VRSwitcher>();
            break;
    }
    // The hook runs after this function has returned, so it holds a handle and does nothing if the
    // component is gone. It also skips alignment while a headset is in use. It does not check
    // whether the gyroscope component is enabled.
    engine::Handle<GyroscopeRotation> aligned(gyro);
    loader.playerStartHooks.initializePlayer = [aligned] {
        if (aligned && !engine::VrDevice::Enabled())
            aligned->InitializePlayer();
    };
}

// The switch behind the ground menu's headset item, which finds it on the screen; the item's
// icon shows the switch's state.
void ComposeHeadsetSwitch(engine::World& world) {
    auto* mode_switch =
        world.CreateGameObject("Headset Mode Switch")->AddComponent<HeadsetModeSwitch>();
    // A screen without the menu item still gets the switch, but its icon stays unset.
    if (auto* item = world.FindObjectOfType<ToggleVRModeMenuItem>(true))
        mode_switch->icon = item->GetGameObject().GetComponentInChildren<engine::Image>(true);
}

}  // namespace

void ComposeViewerVr(engine::World& world, const ViewerScreen& screen, engine::GameObject& player,
                     engine::GameObject& light, LoadAssetsFromPersistenceFile& loader) {
    ComposeHead(world, screen, player, loader);
    light.AddComponent<engine::Light>();
    ComposeHeadsetSwitch(world);
    world.CreateGameObject("Input")->AddComponent<InputManager>();
}

}  // namespace orvana
