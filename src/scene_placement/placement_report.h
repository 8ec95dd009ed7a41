// What placement did, for observers outside the scene (the headless driver's events): each
// object or interaction placed, with its copy, or skipped, with the reason.
#pragma once

#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace orvana {

struct PlacementRecord {
    std::string kind;  // "object" or "interaction"
    int id = 0;
    std::string name;
    std::optional<int> interactionKind;  // the "Type" of an interaction
    engine::Vector3 position{0, 0, 0};
    engine::GameObject* copy = nullptr;  // the placed copy; null when skipped
    std::string reason;                  // why it was skipped
};

class PlacementReport {
public:
    static engine::Event<const PlacementRecord&>& Placed();
    static engine::Event<const PlacementRecord&>& Skipped();
};

}  // namespace orvana
