// The marks of a placed 3D object: OrvanaObject (its asset name, vertex count and first mesh
// collider) and the two interactions placement adds to it, pick-up and explode. The context
// menu's options (object_context_options.h) act on them; the pointer's gaze never does.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "src/scene_loading/scene_model.h"
#include "src/scene_runtime/interaction_object.h"

namespace engine {
class MeshCollider;
class MeshFilter;
class SkinnedMeshRenderer;
}  // namespace engine

namespace orvana {

class OrvanaObject : public engine::Component {
public:
    std::string ObjectName;
    int totalVertices = 0;

    // Looks up the mesh parts and the first mesh collider on the first frame.
    void Start() override;

    // Counts once: the vertices of every mesh filter's mesh and every skinned renderer's shared
    // mesh below the object (inactive parts included).
    void CountTotalMeshVertices();
    int GetTotalMeshVertices() const { return totalVertices; }
    // The first mesh collider below the object (none when it has none).
    engine::MeshCollider* GetMeshCollider();

private:
    void LookUpParts();

    bool looked_up_ = false;
    std::vector<engine::Handle<engine::MeshFilter>> mesh_filters_;
    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> skinned_renderers_;
    engine::Handle<engine::MeshCollider> mesh_collider_;
};

class PickupInteraction : public InteractionObject {
public:
    float PickupDistance = Object3DModel::kDefaultHoldDistance;
    // How many times the object was picked up; the viewing statistics report it.
    int PickupTimes = 0;
    std::string PickupName;

    // Used through the object's context menu, never by gaze.
    void OnGazed(Player* gazedBy) override { (void)gazedBy; }
};

// Marks an object whose model carries an animation controller.
class ExplodeAnimationInteraction : public InteractionObject {
public:
    void OnGazed(Player* gazedBy) override { (void)gazedBy; }
};

}  // namespace orvana
