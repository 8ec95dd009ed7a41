// Stand points: where the student can stand, with the names of the objects shown there (its
// brand names), and their scene-wide registry. Walking to them comes with their own work.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/scene_instance.h"

namespace orvana {

class StandPointInteraction : public InteractionObject {
public:
    int StandPointIndex = -1;
    std::vector<std::string> BrandNames;

    void SetState(int state) { state_ = state; }
    int State() const { return state_; }

    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

private:
    int state_ = 0;
};

class StandPointFacade : public SceneInstance<StandPointFacade> {
public:
    void RegisterStandPointInteraction(StandPointInteraction* standPoint);
    // Called once every interaction is placed.
    void Initialize() { initialized_ = true; }
    bool IsInitialized() const { return initialized_; }
    const std::vector<engine::Handle<StandPointInteraction>>& StandPoints() const {
        return stand_points_;
    }

private:
    std::vector<engine::Handle<StandPointInteraction>> stand_points_;
    bool initialized_ = false;
};

}  // namespace orvana
