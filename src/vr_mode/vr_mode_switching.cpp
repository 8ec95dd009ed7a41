// Switching loads the device by name and turns VR on or off a frame later, as the device takes
// effect then; the flat view follows the gyroscope and one-finger drags until VR comes back.
#include "src/vr_mode/vr_mode_switching.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"
#include "src/vr_mode/head_rotation.h"

namespace orvana {
namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // cast to unsigned char is needed since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void ControllerSelector::Awake() {
    const std::string mode = engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader);
    // Headset mode leaves both rotation components disabled. Any stored value other than the
    // headset and gyroscope names, an empty one included, ends in the GyroController branch.
    if (mode == ViewingMode::Headset)
        return;
    if (mode == ViewingMode::Gyroscope) {
        if (auto* gyro = GetComponent<GyroscopeRotation>())
            gyro->SetEnabled(true);
    } else if (auto* controller = GetComponent<GyroController>()) {
        controller->SetEnabled(true);
    }
}

void VRSwitcher::Start() {
    StartTask(SwitchToHeadset());
}

engine::Task VRSwitcher::SwitchToHeadset() {
    engine::VrDevice::LoadDeviceByName(ViewingMode::HeadsetDevice);
    // The loaded device takes effect a frame later, so enabling VR in the same frame would come
    // too early.
    co_await engine::NextFrame{};
    engine::VrDevice::SetEnabled(true);
}

void HeadsetModeSwitch::Start() {
    SetIconToVRMode();
}

void HeadsetModeSwitch::ToggleHeadsetMode() {
    // Ends the flat view's endless loop or a switch still waiting for its frame. Left running, the
    // loop would write the camera's rotation again after SwitchToVR has reset it.
    StopTask(switch_task_);
    // The direction comes from the device's live state, not from the stored preference, which is
    // only written here.
    if (engine::VrDevice::Enabled()) {
        switch_task_ = StartTask(SwitchToNonVR());
        engine::PlayerPrefs::SetBool(PrefsKey::IsVRMode, false);
        SetIconToNonVRMode();
    } else {
        switch_task_ = StartTask(SwitchToVR());
        engine::PlayerPrefs::SetBool(PrefsKey::IsVRMode, true);
        SetIconToVRMode();
    }
}

void HeadsetModeSwitch::ShowState(bool headset) {
    // With the default texts the caption names the mode a click leads to: in the headset it reads
    // "Non VR Mode", in the flat view "VR Mode".
    if (engine::Image* image = icon.Get())
        image->sprite = headset ? alternateStateSprite : defaultStateSprite;
    if (engine::Text* label = caption.Get())
        label->SetText(headset ? alternateStateText : defaultStateText);
}

void HeadsetModeSwitch::SetIconToVRMode() {
    ShowState(true);
}

void HeadsetModeSwitch::SetIconToNonVRMode() {
    ShowState(false);
}

void HeadsetModeSwitch::ResetCameras() {
    for (engine::Camera* camera : GetWorld().FindObjectsOfType<engine::Camera>()) {
        // A camera that renders to no eye keeps the pose it was given.
        if (camera->stereoTargetEye == engine::Camera::StereoTargetEye::None)
            continue;
        camera->GetTransform().SetLocalPosition({0, 0, 0});
        camera->GetTransform().SetLocalRotation(engine::math::Identity());
    }
}

void HeadsetModeSwitch::CheckDrag() {
    const auto& touches = GetWorld().GetInput().Touches();
    // A second finger stops the yaw from changing. At a DRAG_RATE of 0.2, a horizontal move of 100
    // units adds 20 degrees; the sum is kept across frames and mode switches.
    if (touches.size() == 1 && touches.front().phase == engine::Touch::Phase::Moved)
        dragYawDegrees += touches.front().deltaPosition.x * DRAG_RATE;
}

engine::Task HeadsetModeSwitch::SwitchToNonVR() {
    engine::VrDevice::LoadDeviceByName("");
    co_await engine::NextFrame{};
    engine::VrDevice::SetEnabled(false);
    ResetCameras();
    engine::Input& input = GetWorld().GetInput();
    input.EnableGyroscope(true);
    // Runs once per frame until VR is on again or ToggleHeadsetMode stops the task. The drag is
    // read before the rotation is built, so a move shows in the same frame.
    while (!engine::VrDevice::Enabled()) {
        CheckDrag();
        if (engine::Camera* camera = engine::Camera::Main(GetWorld())) {
            // The drag yaw is the leftmost factor, so it turns the finished gyroscope pose about
            // the parent's vertical axis, however the device is tilted. It is negated: a
            // dragYawDegrees of 20 turns the camera by -20. The two fixed rotations on either side
            // of the attitude convert it to the camera's axes.
            camera->GetTransform().SetLocalRotation(
                engine::math::Euler({0, -dragYawDegrees, 0}) * engine::math::Euler({90, 0, 0}) *
                input.GyroscopeAttitude() * engine::math::Euler({0, 0, 180}));
        }
        co_await engine::NextFrame{};
    }
}

engine::Task HeadsetModeSwitch::SwitchToVR() {
    // Undoes what the flat view set up: the gyroscope is switched off and the main camera loses
    // its last drag and gyroscope rotation before any frame is waited for.
    GetWorld().GetInput().EnableGyroscope(false);
    if (engine::Camera* camera = engine::Camera::Main(GetWorld()))
        camera->GetTransform().SetLocalRotation(engine::math::Identity());
    // When the headset device is already loaded, whatever the case of its name, both the load and
    // the frame's wait are skipped and VR turns on at once.
    if (!SameNoCase(engine::VrDevice::LoadedDeviceName(), ViewingMode::HeadsetDevice)) {
        engine::VrDevice::LoadDeviceByName(ViewingMode::HeadsetDevice);
        co_await engine::NextFrame{};
    }
    ResetCameras();
    engine::VrDevice::SetEnabled(true);
}

void ToggleViewerMode::Awake() {
    // The listener captures this, so its id is kept for OnDestroy to remove it; otherwise a toggle
    // that outlives this component would call into a destroyed object.
    if (engine::Toggle* t = toggle.Get())
        listener_ = t->onValueChanged.AddListener([this](bool on) { ToggleValueChanged(on); });
}

void ToggleViewerMode::OnDestroy() {
    if (engine::Toggle* t = toggle.Get())
        t->onValueChanged.RemoveListener(listener_);
}

void ToggleViewerMode::ToggleValueChanged(bool change) {
    for (const ToggleModel& model : toggleModels) {
        if (engine::Image* image = model.TargetImage.Get())
            image->sprite = change ? model.ToggledImage : model.NormalImage;
    }
}

void ViewerModeEvent::OnValueChanged(bool value) {
    // Turning off raises nothing, so in a group of toggles only the newly chosen one reports.
    if (value)
        onSelected.Invoke();
}

void CurvedCanvasAngleController::Awake() {
    if (auto* canvas = GetComponent<CurvedCanvas>(); canvas && canvas->Angle != kAngle)
        canvas->Angle = kAngle;
}

}  // namespace orvana
