// The controller button's press, release and swipe rules, once per frame.
#include "src/vr_input/bluetooth_controller_button.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/vr_device.h"
#include "engine/ui/pointer_input.h"

namespace orvana {

// Turns the primary action into clicks on the hovered control. The pointer callbacks keep
// isHovering, and Update acts only while it and Interactable are set. In the headset the press
// clicks; on the flat screen a press sets isHoldingDown, and the release clicks if no swipe has
// cleared it meanwhile. Click then raises one of two events, chosen by useButtonEvent.
void BluetoothControllerButton::Start() {
    if (!button)
        button = GetComponent<engine::Button>();
    isHovering = false;
    isHoldingDown = false;
    Interactable = true;
    // A control that appears under the pointer was entered before it started: it is hovered.
    isHovering = engine::PointerInput::RestsOn(GetWorld(), GetGameObject());
    isInVR = engine::VrDevice::Enabled();
    desiredSwipeRadius = 15;
}

void BluetoothControllerButton::OnPointerEnter() {
    if (Interactable)
        isHovering = true;
}

void BluetoothControllerButton::OnPointerExit() {
    if (Interactable)
        isHovering = false;
    // Leaving drops the press and gives the ordinary button back what a swipe took, since Update
    // does not reach its release branch once hovering has ended.
    isHoldingDown = false;
    SetButtonInteractable(true);
}

bool BluetoothControllerButton::OnPointerClick(const engine::PointerEventData& data) {
    if (data.source == engine::PointerEventData::Source::Key && Interactable)
        Click();
    return true;
}

void BluetoothControllerButton::OnDisable() {
    isHovering = false;
}

void BluetoothControllerButton::Update() {
    if (!Interactable || !isHovering)
        return;
    const engine::Input& input = GetWorld().GetInput();
    const bool shown = GetGameObject().ActiveInHierarchy();
    if (isInVR) {
        if (input.GetPrimaryDown() && shown)
            Click();
        return;
    }
    if (isHoldingDown) {
        if (input.GetPrimaryUp() && shown) {
            Click();
            isHoldingDown = false;
        }
    } else if (input.GetPrimaryDown() && shown) {
        if (!input.Touches().empty()) {
            initialTouchX = input.Touches().front().position.x;
            initialTouchY = input.Touches().front().position.y;
        }
        isHoldingDown = true;
    }
    if (!input.Touches().empty()) {
        const engine::Touch& touch = input.Touches().front();
        // With a radius of 15, a finger 9 across and 12 down from its start has 81 + 144 = 225,
        // which equals 15 * 15 and counts as a swipe. The release then finds isHoldingDown clear
        // and does not click.
        if (touch.phase == engine::Touch::Phase::Moved &&
            IsGreaterThanRadius(touch.position.x - initialTouchX, touch.position.y - initialTouchY,
                                desiredSwipeRadius)) {
            isHoldingDown = false;
            SetButtonInteractable(false);
        }
    }
    // Runs for a release with or without a click, so a swipe's lock on the ordinary button ends
    // here.
    if (input.GetPrimaryUp()) {
        initialTouchX = initialTouchY = 0;
        isHoldingDown = false;
        SetButtonInteractable(true);
    }
}

void BluetoothControllerButton::Click() {
    if (useButtonEvent) {
        if (engine::Button* plain = button.Get())
            plain->onClick.Invoke();
    } else {
        onClick.Invoke();
    }
}

void BluetoothControllerButton::SetButtonInteractable(bool on) {
    if (engine::Button* plain = button.Get())
        plain->interactable = on;
}

}  // namespace orvana
