// Each event is per-run state, so a new world starts with no listeners.
#include "src/account/account_events.h"

#include "engine/core/run_event.h"

namespace orvana {

engine::Event<const std::string&>& AccountEvents::Session() {
    return engine::RunEvent<&AccountEvents::Session>();
}

engine::Event<const VersionVerdict&>& AccountEvents::Version() {
    return engine::RunEvent<&AccountEvents::Version>();
}

engine::Event<const std::string&>& AccountEvents::Status() {
    return engine::RunEvent<&AccountEvents::Status>();
}

engine::Event<const std::string&, const std::vector<std::string>&>& AccountEvents::Notification() {
    return engine::RunEvent<&AccountEvents::Notification>();
}

}  // namespace orvana
