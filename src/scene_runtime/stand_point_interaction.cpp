#include "src/scene_runtime/stand_point_interaction.h"

namespace orvana {

void StandPointFacade::RegisterStandPointInteraction(StandPointInteraction* standPoint) {
    stand_points_.emplace_back(standPoint);
}

}  // namespace orvana
