#include "src/scene_runtime/interaction_report.h"

namespace orvana {

engine::Event<engine::GameObject&, std::string_view>& InteractionActions() {
    static engine::Event<engine::GameObject&, std::string_view> event;
    return event;
}

}  // namespace orvana
