// Keyboard access: Tab and Shift+Tab move the focus over every shown control of the screen that
// the pointer can press where it is drawn, and the placed interactions in view, in reading order
// (top to bottom, left to right); Enter presses the focused control as a click does or activates
// the focused interaction as the dwell would; the left and right arrows page the shown gallery
// strip or list. The focus is the event system's selection, which the window frames. Escape is the
// back key (InputManager and the application shell read it).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace orvana {

class KeyboardNavigation : public engine::Component {
public:
    // The focusable objects now, in reading order.
    std::vector<engine::GameObject*> Focusable();
    void MoveFocus(int step);
    // Presses the focused control, or activates the focused interaction.
    void ActivateFocus();
    // One page on (+1) or back (-1): the strip or list holding the focus, else the first shown
    // one with more than one page.
    void Page(int step);

    void Update() override;
};

}  // namespace orvana
