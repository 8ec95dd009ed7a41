// What the viewing statistics record for one 3D object linked to a stand point: its name, how
// long the student stood where it is shown, and how often it was picked up.
#pragma once

#include <string>

#include "src/records/json_serializable.h"

namespace orvana {

struct OrvanaSceneBehavior : JSONSerializeable<OrvanaSceneBehavior> {
    std::string asset;
    double seen_duration = 0;
    int interaction_count = 0;

    static constexpr auto Fields() {
        return std::make_tuple(Field("asset", &OrvanaSceneBehavior::asset),
                               Field("seen_duration", &OrvanaSceneBehavior::seen_duration),
                               Field("interaction_count", &OrvanaSceneBehavior::interaction_count));
    }
    bool operator==(const OrvanaSceneBehavior&) const = default;
};

}  // namespace orvana
