// Step 5 of the load chain: each 3D object of the document is copied from its archive's model
// template, placed where the teacher put it below the object container, given colliders made
// from its meshes, and marked with OrvanaObject (and pick-up and explode where they apply).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"
#include "src/scene_loading/scene_model.h"

namespace orvana {

class InstantiateObjectsProcess : public IProcess {
public:
    explicit InstantiateObjectsProcess(std::shared_ptr<AssetLoadData> data)
        : data_(std::move(data)) {}

    // Headset mode: objects keep their layer whatever "EnablePhysic" says.
    bool headsetMode = false;

    engine::Task Execute() override;

    // Replaces the copy's colliders by one mesh collider per mesh of its active hierarchy.
    static void GenerateColliders(engine::GameObject& copy, bool isPickupAble);

private:
    engine::Task PlaceObject(Object3DModel model);

    std::shared_ptr<AssetLoadData> data_;
};

}  // namespace orvana
