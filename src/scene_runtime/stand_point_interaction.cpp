// A walk moves the body at a fixed speed to the marker plus eye height, waiting for any walk under
// way; on a path, arriving offers only the neighbours of the new stand point.
#include "src/scene_runtime/stand_point_interaction.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "src/diagnostics/analytics_object.h"
#include "src/scene_loading/scene_data_load_process.h"
#include "src/scene_runtime/interaction_report.h"
#include "src/scene_runtime/orvana_object.h"
#include "src/scene_runtime/player.h"

namespace orvana {

// Walks the player to a gazed marker, times the stay there and decides which markers can be chosen
// next. OnGazed starts the Walk task, which ends in Arrive; its OnArrived event reaches the
// facade, which closes the previous marker's visit and switches the offered markers. Stand points
// must be registered before Initialize, which picks the ordered or free mode that later arrivals
// and group switching follow. A marker is offered through its colliders and renderers, while the
// whole group is shown or hidden through its game objects.
void StandPointInteraction::Awake() {
    FindParts();
}

void StandPointInteraction::FindParts() {
    // The setters call this too, so they work before Awake has run. The search happens once:
    // renderers and colliders added below the marker later are not switched.
    if (parts_found_)
        return;
    parts_found_ = true;
    engine::GameObject& self = GetGameObject();
    for (auto* renderer : self.GetComponentsInChildren<engine::MeshRenderer>(true))
        mesh_renderers_.emplace_back(renderer);
    for (auto* renderer : self.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        skinned_renderers_.emplace_back(renderer);
    for (auto* collider : self.GetComponentsInChildren<engine::Collider>(true))
        colliders_.emplace_back(collider);
}

engine::Stopwatch& StandPointInteraction::Watch(std::optional<engine::Stopwatch>& watch) {
    if (!watch)
        watch.emplace(GetWorld().GetClock());
    return *watch;
}

void StandPointInteraction::SetState(bool state) {
    SetColliders(state);
    SetRenderers(state);
}

void StandPointInteraction::SetColliders(bool enabled) {
    FindParts();
    for (const auto& collider : colliders_) {
        if (collider)
            collider->SetEnabled(enabled);
    }
}

void StandPointInteraction::SetRenderers(bool enabled) {
    FindParts();
    for (const auto& renderer : mesh_renderers_) {
        if (renderer)
            renderer->SetEnabled(enabled);
    }
    for (const auto& renderer : skinned_renderers_) {
        if (renderer)
            renderer->SetEnabled(enabled);
    }
}

void StandPointInteraction::OnGazed(Player* gazedBy) {
    if (!gazedBy || gazedBy->GetGameObject().Name() != Player::kTag)
        return;
    // Sent after the player check but before the running-walk check, so a repeated gaze during a
    // walk is reported as well.
    AnalyticsObject::Send("Interaction", "StandPoint Interaction", "Using StandPoint Interaction");
    // One walk here at a time; a walk elsewhere under way is waited for.
    if (IsTaskRunning(walk_))
        return;
    walk_ = StartTask(Walk(gazedBy));
}

engine::Task StandPointInteraction::Walk(engine::Handle<Player> player) {
    // Nothing suspends between leaving this loop and setting IsWalking below, so when several
    // markers wait and one sets off, the others see the flag and go on waiting. The handle is
    // tested again after each frame because the player may be gone.
    while (player && player->IsWalking)
        co_await engine::NextFrame{};
    if (!player)
        co_return;
    SetColliders(false);
    t_ = 0;
    engine::Transform& body = player->GetTransform();
    // Read after the wait, so the walk starts where the earlier one left the body.
    const engine::Vector3 origin = body.Position();
    // The student stands on the marker: the body keeps its eye height above it, as at the
    // scene's start position.
    const engine::Vector3 target =
        GetTransform().Position() + engine::Vector3(0, SceneDataLoadProcess::kEyeHeight, 0);
    const float distance = glm::distance(origin, target);
    const engine::Clock& clock = GetWorld().GetClock();
    const double started = clock.Time();
    walking_player_ = player;
    // The distance test also guards the division below; a player already at the target skips the
    // loop and arrives at once. Over 4 units, a 0.02-second frame adds 1 * 0.02 / 4 = 0.005 to t_,
    // so the walk takes about 4 seconds.
    while (t_ < 1 && distance > 0) {
        body.SetPosition(glm::mix(origin, target, t_));
        player->IsWalking = true;
        t_ += kWalkSpeed * static_cast<float>(clock.DeltaTime()) / distance;
        co_await engine::NextFrame{};
        if (!player)
            co_return;
    }
    // Cleared before the events, so that a listener disabling this marker does not make OnDisable
    // treat the finished walk as cut short and switch the colliders back on.
    walking_player_ = nullptr;
    player->IsWalking = false;
    AnyWalkEnded().Invoke(*this, origin, body.Position(), clock.Time() - started);
    Arrive();
}

engine::Event<StandPointInteraction&, const engine::Vector3&, const engine::Vector3&, double>&
StandPointInteraction::AnyWalkEnded() {
    return engine::RunEvent<&StandPointInteraction::AnyWalkEnded>();
}

void StandPointInteraction::OnDisable() {
    // A walk cut short (the stand points hidden for a quiz) leaves the player free to move and
    // this stand point selectable again.
    if (Player* player = walking_player_.Get()) {
        player->IsWalking = false;
        SetColliders(true);
    }
    walking_player_ = nullptr;
}

void StandPointInteraction::Arrive() {
    // Comes first because the facade's listener ends the previous visit and may switch renderers.
    // Were this marker itself the previous one, a later call would stop the watches just started
    // and show the renderers again.
    OnArrived.Invoke(this);
    ReportInteractionAction(GetGameObject(), "arrived");
    Watch(stopwatch_).Start();
    Watch(temp_stopwatch_).Start();
    SetRenderers(false);
    t_ = 0;
}

void StandPointInteraction::OnChangeStandPoint() {
    engine::Stopwatch& visit = Watch(temp_stopwatch_);
    visit.Stop();
    // Must be read before the reset. Only the visit watch is reset: stays of 4000 and 6000 ms are
    // recorded separately, while stopwatch_ adds up to 10000.
    standpoint_durations_.push_back(visit.ElapsedMilliseconds());
    visit.Reset();
    Watch(stopwatch_).Stop();
}

double StandPointInteraction::GetSeenDuration() {
    const double seen = Watch(stopwatch_).ElapsedMilliseconds();
    std::vector<PickupInteraction*> pickups = GetWorld().FindObjectsOfType<PickupInteraction>(true);
    for (const std::string& name : BrandNames) {
        OrvanaSceneBehavior behavior;
        behavior.asset = name;
        // Each linked name gets the whole time, not a share: after 10000 ms, two names report
        // 10000 each. A name without a matching pickup is still reported.
        behavior.seen_duration = seen;
        auto match = std::find_if(pickups.begin(), pickups.end(), [&](PickupInteraction* pickup) {
            return pickup->PickupName == name;
        });
        if (match != pickups.end()) {
            // Each pickup counts for one name only.
            behavior.interaction_count = (*match)->PickupTimes;
            pickups.erase(match);
        }
        OnBehaviorDataCreated.Invoke(behavior);
    }
    return seen;
}

double StandPointInteraction::GetStandpointDuration() {
    // Each call moves the cursor on, so calls are not repeatable: with visits of 4000 and 6000
    // recorded, the first two return those and later ones read the visit watch.
    const std::size_t index = static_cast<std::size_t>(duration_index_++);
    if (index < standpoint_durations_.size())
        return standpoint_durations_[index];
    return Watch(temp_stopwatch_).ElapsedMilliseconds();
}

void StandPointFacade::RegisterStandPointInteraction(StandPointInteraction* standPoint) {
    if (!standPoint)
        return;
    stand_points_.emplace_back(standPoint);
    // The listener holds a handle rather than this, so an arrival after the facade is gone does
    // nothing.
    engine::Handle<StandPointFacade> self(this);
    standPoint->OnArrived.AddListener([self](StandPointInteraction* arrived) {
        if (StandPointFacade* facade = self.Get())
            facade->SetCurrentActiveStandPoint(arrived);
    });
    if (standPoint->StandPointIndex == -1) {
        legacy_interactions_.emplace_back(standPoint);
        return;
    }
    // An index already taken keeps its first stand point. The second joins neither group, though
    // it stays in stand_points_ and its arrivals are still heard.
    if (!interactions_.emplace(standPoint->StandPointIndex, standPoint).second) {
        engine::Log::Warning("Stand point index " + std::to_string(standPoint->StandPointIndex) +
                             " is used twice; only the first is on the path");
    }
}

void StandPointFacade::Initialize() {
    initialized_ = true;
    if (interactions_.empty()) {
        // Without a path every stand point is offered, so that the scene can be walked at all.
        useOrderedStandPoint = false;
        for (const auto& standPoint : legacy_interactions_) {
            if (standPoint)
                standPoint->SetState(true);
        }
        return;
    }
    useOrderedStandPoint = true;
    // The map is sorted by index, so its ends are the smallest and largest whatever the
    // registration order.
    startIndex = interactions_.begin()->first;
    lastIndex = interactions_.rbegin()->first;
    for (const auto& [index, standPoint] : interactions_) {
        if (standPoint)
            standPoint->SetState(false);
    }
    active_stand_point_.clear();
    Offer(startIndex);
}

StandPointInteraction* StandPointFacade::Indexed(int index) const {
    auto found = interactions_.find(index);
    return found == interactions_.end() ? nullptr : found->second.Get();
}

void StandPointFacade::Offer(int index) {
    // An index with no live stand point offers nothing, so a path must be numbered without gaps:
    // from 2, a marker at 4 is not offered.
    if (StandPointInteraction* standPoint = Indexed(index)) {
        standPoint->SetState(true);
        active_stand_point_.emplace_back(standPoint);
    }
}

void StandPointFacade::SetCurrentActiveStandPoint(StandPointInteraction* standPoint) {
    if (StandPointInteraction* previous = current_stand_point_.Get()) {
        previous->OnChangeStandPoint();
        if (!useOrderedStandPoint)
            previous->SetState(true);
    }
    current_stand_point_ = standPoint;
    if (!useOrderedStandPoint || !standPoint)
        return;
    // Withdrawn before the new offers are made, or a marker in both sets would end up hidden. On a
    // path from 0 to 3, arriving at 2 offers 3 and 1; arriving at 0 offers only 1.
    for (const auto& offered : active_stand_point_) {
        if (offered)
            offered->SetState(false);
    }
    active_stand_point_.clear();
    const int index = standPoint->StandPointIndex;
    if (index < lastIndex)
        Offer(index + 1);
    if (index > startIndex)
        Offer(index - 1);
}

void StandPointFacade::Activate() {
    SetGroupActive(true);
}

void StandPointFacade::Deactivate() {
    SetGroupActive(false);
}

void StandPointFacade::SetGroupActive(bool active) {
    // Switches whole objects instead of calling SetState, so which markers are offered survives a
    // Deactivate and Activate pair. On a path, stand points without an index are left as they are.
    if (useOrderedStandPoint) {
        for (const auto& [index, standPoint] : interactions_) {
            if (standPoint)
                standPoint->GetGameObject().SetActive(active);
        }
        return;
    }
    for (const auto& standPoint : legacy_interactions_) {
        if (standPoint)
            standPoint->GetGameObject().SetActive(active);
    }
}

}  // namespace orvana
