// Usage analytics: custom events to the device's analytics service, each also appended as one
// JSON line to "analytics.jsonl" in the persistent data directory, so that a user can read what
// would be sent. Callers reach the screen's component through Instance().
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/analytics_sink.h"

namespace orvana {

class AnalyticsObject : public engine::Component {
public:
    // A copy longer than this many bytes is deleted before the next append.
    static constexpr long long kMaxCopyBytes = 3000000;

    AnalyticsObject();

    // The component of the running screen; null when the screen has none.
    static AnalyticsObject* Instance() { return instance_.Get(); }

    // The event `messageCategory` with one parameter `messageName` = obj (text, integer or real).
    void SendEvent(std::string_view messageCategory, std::string_view messageName,
                   const engine::AnalyticsValue& obj);
    // The event `message` without parameters.
    void SendEvent(std::string_view message);

    // Through the screen's component; a screen without one drops the event with an engine log
    // line, so callers never need to check.
    static void Send(std::string_view messageCategory, std::string_view messageName,
                     const engine::AnalyticsValue& obj);
    static void Send(std::string_view message);

    // Full path of the local copy.
    static std::string CopyFilePath();

private:
    static inline engine::Handle<AnalyticsObject> instance_;
};

}  // namespace orvana
