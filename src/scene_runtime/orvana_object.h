// The marks of a placed 3D object: OrvanaObject (its asset name and vertex count) and the two
// interactions placement adds to it, pick-up and explode. Handling them comes with the object
// menu's work; here they hold what placement gives them.
#pragma once

#include <string>

#include "src/scene_loading/scene_model.h"
#include "src/scene_runtime/interaction_object.h"

namespace orvana {

class OrvanaObject : public engine::Component {
public:
    std::string ObjectName;
    int totalVertices = 0;

    // Counts once: the vertices of every mesh filter's mesh and every skinned renderer's shared
    // mesh below the object (inactive parts included).
    void CountTotalMeshVertices();
    int GetTotalMeshVertices() const { return totalVertices; }
};

class PickupInteraction : public InteractionObject {
public:
    float PickupDistance = Object3DModel::kDefaultHoldDistance;
    int PickupTimes = 0;
    std::string PickupName;

    void OnGazed(Player* gazedBy) override { (void)gazedBy; }
};

// Marks an object whose model carries an animation controller.
class ExplodeAnimationInteraction : public InteractionObject {
public:
    void OnGazed(Player* gazedBy) override { (void)gazedBy; }
};

}  // namespace orvana
