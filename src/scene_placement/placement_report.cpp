#include "src/scene_placement/placement_report.h"

namespace orvana {

engine::Event<const PlacementRecord&>& PlacementReport::Placed() {
    static engine::Event<const PlacementRecord&> event;
    return event;
}

engine::Event<const PlacementRecord&>& PlacementReport::Skipped() {
    static engine::Event<const PlacementRecord&> event;
    return event;
}

}  // namespace orvana
