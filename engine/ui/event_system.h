// The UI's current selection: the element keyboard focus rests on (Tab moves it, Enter presses
// it). One per screen; components that must not act while a button is selected read it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace engine {

class World;

class EventSystem : public Component {
public:
    Handle<GameObject> currentSelectedGameObject;

    // The screen's event system; none when the screen has none.
    static EventSystem* Current(const World& world);
};

}  // namespace engine
