// Stand points: markers the student walks to. They can form an ordered path, in which only the
// neighbours of the current stand point are offered, and they time every visit for the viewing
// statistics. StandPointFacade registers them and offers or hides them as the student moves.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "src/scene_loading/orvana_scene_behavior.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"

namespace engine {
class Collider;
class MeshRenderer;
class SkinnedMeshRenderer;
}  // namespace engine

namespace orvana {

class StandPointInteraction : public InteractionObject {
public:
    static constexpr float kWalkSpeed = 1;  // units per second

    int StandPointIndex = -1;
    std::vector<std::string> BrandNames;
    engine::Event<StandPointInteraction*> OnArrived;
    engine::Event<const OrvanaSceneBehavior&> OnBehaviorDataCreated;

    void Awake() override;
    void OnDisable() override;

    // Enables or disables every collider and renderer: offered, or neither selectable nor seen.
    void SetState(bool state);
    void SetColliders(bool enabled);
    void SetRenderers(bool enabled);
    // Walks the player here (after any walk under way).
    void OnGazed(Player* gazedBy) override;
    // Ends the running visit: its duration is recorded and the total stops.
    void OnChangeStandPoint();

    // Total time spent here in milliseconds, reported once per linked object.
    double GetSeenDuration();
    // The visits one after another, then the running one, in milliseconds.
    double GetStandpointDuration();

    bool IsWalkingHere() const { return IsTaskRunning(walk_); }

    // Raised for every stand point when a walk to it ends: where the body started and ended,
    // and how long the walk took.
    static engine::Event<StandPointInteraction&, const engine::Vector3&, const engine::Vector3&,
                         double>&
    AnyWalkEnded();
    const std::vector<double>& StandpointDurations() const { return standpoint_durations_; }

private:
    engine::Task Walk(engine::Handle<Player> player);
    void Arrive();
    void FindParts();
    engine::Stopwatch& Watch(std::optional<engine::Stopwatch>& watch);

    std::optional<engine::Stopwatch> stopwatch_;
    std::optional<engine::Stopwatch> temp_stopwatch_;
    std::vector<double> standpoint_durations_;
    int duration_index_ = 0;
    float t_ = 0;
    bool parts_found_ = false;
    std::vector<engine::Handle<engine::MeshRenderer>> mesh_renderers_;
    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> skinned_renderers_;
    std::vector<engine::Handle<engine::Collider>> colliders_;
    engine::TaskId walk_ = 0;
    engine::Handle<Player> walking_player_;
};

class StandPointFacade : public SceneInstance<StandPointFacade>, public IInteractionGroup {
public:
    void RegisterStandPointInteraction(StandPointInteraction* standPoint);
    // Called once every interaction is placed: with indexed stand points, ordered mode starts at
    // the smallest index; otherwise every stand point is offered.
    void Initialize();
    bool IsInitialized() const { return initialized_; }

    InteractionGroupKind GroupKind() const override { return InteractionGroupKind::StandPoints; }
    void Activate() override;
    void Deactivate() override;

    void SetCurrentActiveStandPoint(StandPointInteraction* standPoint);

    bool useOrderedStandPoint = false;
    int startIndex = 0;
    int lastIndex = 0;
    StandPointInteraction* CurrentStandPoint() const { return current_stand_point_.Get(); }
    // Every registered stand point, in registration order.
    const std::vector<engine::Handle<StandPointInteraction>>& StandPoints() const {
        return stand_points_;
    }
    const std::vector<engine::Handle<StandPointInteraction>>& ActiveStandPoints() const {
        return active_stand_point_;
    }

private:
    void SetGroupActive(bool active);
    StandPointInteraction* Indexed(int index) const;
    void Offer(int index);

    std::map<int, engine::Handle<StandPointInteraction>> interactions_;
    std::vector<engine::Handle<StandPointInteraction>> legacy_interactions_;
    std::vector<engine::Handle<StandPointInteraction>> active_stand_point_;
    engine::Handle<StandPointInteraction> current_stand_point_;
    std::vector<engine::Handle<StandPointInteraction>> stand_points_;
    bool initialized_ = false;
};

}  // namespace orvana
