// The viewing modes: the rotation method a viewer screen starts with (ControllerSelector), the
// always-headset switch (VRSwitcher), the headset/flat switch behind the ground menu's item, the
// sign-in screen's mode toggles, and the curved canvases' angle.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/app_shell/ground_menu_leaves.h"

namespace orvana {

// The names of the viewing modes (values of "CurrentSceneLoader") and of the headset device.
struct ViewingMode {
    static constexpr std::string_view Headset = "VRSceneLoader";
    static constexpr std::string_view Gyroscope = "SceneLoader360";
    static constexpr std::string_view NonGyro = "SceneLoaderNonGyro";
    static constexpr std::string_view HeadsetDevice = "cardboard";
};

// On the player: enables GyroscopeRotation or GyroController (both present, disabled) by the
// stored mode, or neither in the headset.
class ControllerSelector : public engine::Component {
public:
    void Awake() override;
};

// Loads the headset device, waits a frame and turns VR rendering on.
class VRSwitcher : public engine::Component {
public:
    void Start() override;

private:
    engine::Task SwitchToHeadset();
};

// The headset/flat switch behind the ground menu's "VR Mode" item (ToggleVRModeMenuItem hands its
// click here): the switch tasks, the icons and captions of the two states, the drag yaw.
class HeadsetModeSwitch : public engine::Component, public IHeadsetModeSwitch {
public:
    static constexpr float DRAG_RATE = 0.2f;

    std::shared_ptr<const engine::Texture> defaultStateSprite;
    std::shared_ptr<const engine::Texture> alternateStateSprite;
    std::string defaultStateText = "VR Mode";
    std::string alternateStateText = "Non VR Mode";
    float dragYawDegrees = 0;
    // Where the state shows: the menu item's icon and caption (either may be unset).
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> caption;

    void Start() override;
    // The item's click: to the flat view when VR rendering is on, else to the headset.
    void ToggleHeadsetMode() override;
    void SetIconToVRMode();
    void SetIconToNonVRMode();
    // Every enabled camera that renders to a headset eye goes back to its parent's pose.
    void ResetCameras();
    // One frame of the flat view's drag: exactly one moving finger adds to the yaw.
    void CheckDrag();

private:
    engine::Task SwitchToNonVR();
    engine::Task SwitchToVR();
    void ShowState(bool headset);
    engine::TaskId switch_task_ = 0;
};

struct ToggleModel {
    engine::Handle<engine::Image> TargetImage;
    std::shared_ptr<const engine::Texture> NormalImage;
    std::shared_ptr<const engine::Texture> ToggledImage;
};

// Shows each model's toggled or normal sprite as its toggle turns on or off.
class ToggleViewerMode : public engine::Component {
public:
    engine::Handle<engine::Toggle> toggle;
    std::vector<ToggleModel> toggleModels;

    void ToggleValueChanged(bool change);
    void Awake() override;
    void OnDestroy() override;

private:
    engine::ListenerId listener_ = 0;
};

// A mode toggle's "selected": raised when the toggle turns on.
class ViewerModeEvent : public engine::Component {
public:
    engine::Event<> onSelected;
    void OnValueChanged(bool value);
};

// A canvas bent around the viewer; the curved-canvas kit's one setting the viewer touches.
class CurvedCanvas : public engine::Component {
public:
    float Angle = 180;
};

// Curved canvases are shown at 270 degrees.
class CurvedCanvasAngleController : public engine::Component {
public:
    static constexpr float kAngle = 270;
    void Awake() override;
};

}  // namespace orvana
