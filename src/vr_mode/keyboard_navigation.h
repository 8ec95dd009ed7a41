// Keyboard access: Tab and Shift+Tab move the focus over every control a gaze or tap reaches
// (buttons, toggles, placed interactions), Enter activates the focused one as a tap would. The
// focus is the event system's selection, which the window outlines. Escape is the back key
// (InputManager and the application shell read it).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace orvana {

class KeyboardNavigation : public engine::Component {
public:
    // The focusable objects now, in creation order.
    std::vector<engine::GameObject*> Focusable() const;
    void MoveFocus(int step);
    // Clicks the focused button, flips the focused toggle, or activates the focused interaction.
    void ActivateFocus();

    void Update() override;
};

}  // namespace orvana
