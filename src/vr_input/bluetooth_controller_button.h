// A control worked by the primary action (a Bluetooth controller's button, the headset button or
// a touch) while the pointer rests on it. In the headset a press clicks at once; on the flat
// screen the release clicks, unless the finger moved far enough to make the press a swipe. The
// engine's pointer tells it when the pointer enters and leaves; it takes the pointer's clicks, so
// that its ordinary button is not pressed a second time, and clicks on Enter.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui.h"

namespace orvana {

class BluetoothControllerButton : public engine::Component,
                                  public engine::IPointerHoverHandler,
                                  public engine::IPointerClickHandler {
public:
    engine::Handle<engine::Button> button;
    engine::Event<> onClick;
    // Set: a click raises the ordinary button's click event; clear: onClick.
    bool useButtonEvent = false;
    bool isHovering = false;
    bool isHoldingDown = false;
    bool isInVR = false;
    float desiredSwipeRadius = 15;
    bool Interactable = true;
    float initialTouchX = 0;
    float initialTouchY = 0;

    void AddListener(std::function<void()> action) { onClick.AddListener(std::move(action)); }
    void UseButtonEvent() { useButtonEvent = true; }
    void UseThisEvent() { useButtonEvent = false; }
    bool GetButtonEvent() const { return useButtonEvent; }
    engine::Event<>& GetOnClick() { return onClick; }
    static bool IsGreaterThanRadius(float x, float y, float r) { return x * x + y * y >= r * r; }

    // The pointer (gaze, mouse or finger) enters or leaves the control.
    void OnPointerEnter() override;
    void OnPointerExit() override;
    // The primary action clicks in Update; a click the pointer raises is taken without acting,
    // Enter on the focused control clicks.
    bool OnPointerClick(const engine::PointerEventData& data) override;

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Click();
    void SetButtonInteractable(bool on);
};

}  // namespace orvana
