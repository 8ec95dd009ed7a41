#include "src/account/account_events.h"

namespace orvana {

engine::Event<const std::string&>& AccountEvents::Session() {
    static engine::Event<const std::string&> event;
    return event;
}

engine::Event<const VersionVerdict&>& AccountEvents::Version() {
    static engine::Event<const VersionVerdict&> event;
    return event;
}

engine::Event<const std::string&>& AccountEvents::Status() {
    static engine::Event<const std::string&> event;
    return event;
}

engine::Event<const std::string&, const std::vector<std::string>&>& AccountEvents::Notification() {
    static engine::Event<const std::string&, const std::vector<std::string>&> event;
    return event;
}

}  // namespace orvana
