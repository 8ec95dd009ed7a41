// Walk events name a placed interaction by its id ("interaction:N") and give positions to the
// millimetre; a panel press reaches only a usable button inside an observed panel.
#include "app/interaction_driver.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ui/ui.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "src/widgets/observed_panel.h"

namespace orvana::app {
namespace {

// Each coordinate is scaled by 1000, rounded to the nearest whole number and scaled back, so
// 1.2346 is reported as about 1.235.
nlohmann::ordered_json Position(const engine::Vector3& v) {
    auto rounded = [](float value) { return std::round(value * 1000) / 1000; };
    return {{"x", rounded(v.x)}, {"y", rounded(v.y)}, {"z", rounded(v.z)}};
}

// The label is the text of the button's child named "Text". A button without that child, or whose
// child has no Text component, matches no label. The comparison is exact, including case and
// spaces.
bool LabelMatches(const engine::Button& button, const std::string& label) {
    engine::Transform* text = button.GetTransform().Find("Text");
    const auto* shown = text ? text->GetGameObject().GetComponent<engine::Text>() : nullptr;
    return shown && shown->GetText() == label;
}

}  // namespace

InteractionDriver::InteractionDriver(engine::World& world, EventStream& events)
    : world_(world), events_(events) {
    // Records without an interaction kind or a copy are ignored. The handle is kept beside the raw
    // pointer because the pointer alone cannot tell whether the object still exists. A later
    // record for the same address replaces the earlier entry.
    placed_ = PlacementReport::Placed().AddListener([this](const PlacementRecord& record) {
        if (record.interactionKind && record.copy)
            ids_[record.copy] = {record.copy, record.id};
    });
    walk_ = StandPointInteraction::AnyWalkEnded().AddListener(
        [this](StandPointInteraction& standPoint, const engine::Vector3& from,
               const engine::Vector3& to, double seconds) {
            StandPointFacade* facade = StandPointFacade::Instance();
            // The origin is whatever stand point the facade holds as current when the walk ends.
            // Without a facade or a current stand point, "from" is written as null.
            StandPointInteraction* left = facade ? facade->CurrentStandPoint() : nullptr;
            nlohmann::ordered_json event{{"type", "walk"}};
            event["from"] = left ? nlohmann::ordered_json(Target(left->GetGameObject()))
                                 : nlohmann::ordered_json(nullptr);
            event["to"] = Target(standPoint.GetGameObject());
            event["seconds"] = std::round(seconds * 1000) / 1000;
            event["start"] = Position(from);
            event["end"] = Position(to);
            events_.Emit(std::move(event));
        });
}

// Both callbacks capture this and are registered with events reached through static calls, so they
// must be removed before the driver goes, or a later placement or walk would call into a destroyed
// object.
InteractionDriver::~InteractionDriver() {
    PlacementReport::Placed().RemoveListener(placed_);
    StandPointInteraction::AnyWalkEnded().RemoveListener(walk_);
}

std::string InteractionDriver::Target(engine::GameObject& object) const {
    auto found = ids_.find(&object);
    // Entries are not erased when objects go, so a new object could sit at a remembered address.
    // The id counts only while the handle still yields this very object; otherwise the name is
    // used.
    if (found != ids_.end() && found->second.first.Get() == &object)
        return "interaction:" + std::to_string(found->second.second);
    return object.Name();
}

std::vector<engine::GameObject*> InteractionDriver::PanelButtons(const std::string& label) {
    std::vector<engine::GameObject*> found;
    for (engine::Button* button : world_.FindObjectsOfType<engine::Button>()) {
        // A button already marked for destruction can still turn up in the search, so it is
        // skipped before its label is read.
        if (button->GetGameObject().IsDestroyPending() || !LabelMatches(*button, label))
            continue;
        if (button->GetGameObject().GetComponentInParent<ObservedPanel>())
            found.push_back(&button->GetGameObject());
    }
    return found;
}

}  // namespace orvana::app
