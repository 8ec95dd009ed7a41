// The report is per-run state, so a new world starts with no observers.
#include "src/scene_runtime/interaction_report.h"

#include "engine/core/run_event.h"

namespace orvana {

engine::Event<engine::GameObject&, std::string_view>& InteractionActions() {
    return engine::RunEvent<&InteractionActions>();
}

}  // namespace orvana
