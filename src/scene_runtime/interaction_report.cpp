/*
 * Gives reporters and observers one shared access point to the interaction event.
 */
#include "src/scene_runtime/interaction_report.h"

#include "engine/core/run_event.h"

namespace orvana {

engine::Event<engine::GameObject&, std::string_view>& InteractionActions() {
    return engine::RunEvent<&InteractionActions>();
}

}  // namespace orvana
