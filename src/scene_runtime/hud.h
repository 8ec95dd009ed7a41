// The heads-up displays that keep panels in front of the student: HUD places its panel on
// request, ConstantHUD follows the view every frame, HUDDisabler hides a set of them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {
class Transform;
}

namespace orvana {

// Places `target` `distance` ahead along the view turned to the camera's heading but the player's
// pitch and roll, facing the student, rolled with the player.
void PlaceInFrontOfView(engine::Transform& target, const engine::Transform& player,
                        const engine::Transform& camera, float distance);

class HUD : public engine::Component {
public:
    float distance = 2;
    engine::Event<> onPositionUpdated;

    void UpdatePosition();
};

class ConstantHUD : public engine::Component {
public:
    float distance = 1;  // kept for the screens; the display stays 1 unit ahead

    void Update() override;
};

class HUDDisabler : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> HUDs;

    void DisableHUD();
};

}  // namespace orvana
