// The run's events for placed and skipped objects and interactions.
#include "src/scene_placement/placement_report.h"

#include "engine/core/run_event.h"

namespace orvana {

engine::Event<const PlacementRecord&>& PlacementReport::Placed() {
    return engine::RunEvent<&PlacementReport::Placed>();
}

engine::Event<const PlacementRecord&>& PlacementReport::Skipped() {
    return engine::RunEvent<&PlacementReport::Skipped>();
}

}  // namespace orvana
