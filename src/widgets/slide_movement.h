// A panel that slides between two places, and a button whose look follows the headset pointer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"

namespace orvana {

// Moves the object's world position from where it is to `to` over `duration` seconds of the
// world's clock (at once for no duration); a destroyed object ends the move.
engine::Task MoveOverTime(engine::Handle<engine::GameObject> object, engine::Vector3 to,
                          float duration);

class SlideMovement : public engine::Component {
public:
    engine::Handle<engine::GameObject> targetPanel;
    float duration = 0.5f;
    engine::Handle<engine::GameObject> slideTarget;
    engine::Handle<engine::GameObject> originalTarget;
    engine::Event<> onSlideStart;
    engine::Event<> onSlideFinished;
    bool onOriginalTarget = true;

    // Out to slideTarget from the original place, back to originalTarget otherwise.
    void Slide();

private:
    engine::Task Tween(engine::Vector3 to);
    engine::TaskId tween_ = 0;
};

class CustomButton : public engine::Component {
public:
    engine::Handle<engine::Button> button;

    void NormalState() { ShowState(false); }
    void HighlightState() { ShowState(true); }
    // Raises the button's click event.
    void Click();

    void Awake() override;

private:
    void ShowState(bool highlighted);
};

}  // namespace orvana
