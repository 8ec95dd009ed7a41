// The base of every interaction behaviour component, and the registry of the placed interaction
// objects on the screen's interaction container (which the video states hide and show again).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace orvana {

class Player;  // the pointer that activates interactions

class InteractionObject : public engine::Component {
public:
    // Whether the interaction responds now; each kind sets it.
    bool IsActive = true;

    // Called by the pointer with itself when the interaction is selected.
    virtual void OnGazed(Player* gazedBy) = 0;
};

class InteractionObjectContainer : public engine::Component {
public:
    void RegisterInteraction(engine::GameObject* interaction);
    void ActivateAll();
    void DeactivateAll();
    // The placed interaction objects in placement order (destroyed ones read as null).
    const std::vector<engine::Handle<engine::GameObject>>& Interactions() const {
        return interactions_;
    }

private:
    std::vector<engine::Handle<engine::GameObject>> interactions_;
};

}  // namespace orvana
