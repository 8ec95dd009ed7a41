// What was fed since the last frame becomes this frame's state in one swap.
#include "engine/input/input.h"

namespace engine {

void Input::BeginFrame() {
    primary_before_ = primary_;
    primary_ = primary_next_;
    app_button_before_ = app_button_;
    app_button_ = app_button_next_;
    keys_.clear();
    keys_.swap(keys_next_);
    touches_ = touches_next_;
    swipes_.clear();
    swipes_.swap(swipes_next_);
}

}  // namespace engine
