// Taps on overlay buttons: a touch that begins and ends on the same active, interactable button
// of an overlay canvas, without moving far and within a short time, presses it as Enter on the
// focused button does. A drag that leaves the button presses nothing.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class World;

class OverlayPointer : public Component {
public:
    // Farther than this from where it began (screen pixels), a touch is a drag, not a tap.
    static constexpr float kTapSlopPixels = 20;
    // Held longer than this, a touch is no tap.
    static constexpr double kTapSeconds = 1.0;

    // The topmost (last drawn) active, interactable overlay button or toggle under the screen
    // point; none when the point is over no such control.
    static GameObject* ControlAt(const World& world, const Vector2& position);
    // Presses the control: clicks its button, or flips a toggle that has none.
    static bool Press(GameObject& control);

    void Update() override;

private:
    struct Pending {
        int fingerId = 0;
        Vector2 start{0, 0};
        Vector2 last{0, 0};
        double began = 0;
        Handle<GameObject> control;
    };
    std::vector<Pending> pending_;
};

}  // namespace engine
