// Where analytics events go: a named event with ordered named parameters (text, integer or
// real). The recording sink keeps them for tests and the driver's event stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsParameters parameters;
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Fire and forget: a sink never reports failures to the caller.
    virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
};

class RecordingAnalyticsSink : public AnalyticsSink {
public:
    using Observer = std::function<void(const AnalyticsEvent&)>;

    void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override;
    const std::vector<AnalyticsEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }
    // Told about every event as it is logged.
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

private:
    std::vector<AnalyticsEvent> events_;
    Observer observer_;
};

}  // namespace engine
