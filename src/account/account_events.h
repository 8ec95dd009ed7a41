// What the account screens tell observers outside them (the headless driver's event stream):
// session changes, the version check's verdict, the service status and shown notifications.
#pragma once

#include <string>
#include <vector>

#include "engine/core/event.h"

namespace orvana {

struct VersionVerdict {
    std::string current;
    std::string server;
    bool force_update = false;
};

struct AccountEvents {
    // "signed-in", "restored", "refreshed", "signed-out", "expired" or "offline".
    static engine::Event<const std::string&>& Session();
    static engine::Event<const VersionVerdict&>& Version();
    // The "status" of each service status document read.
    static engine::Event<const std::string&>& Status();
    // A notification panel was shown: its title and button labels.
    static engine::Event<const std::string&, const std::vector<std::string>&>& Notification();
};

}  // namespace orvana
