// The recording sink keeps every event in order and tells its observer as each one arrives.
#include "engine/services/analytics_sink.h"

namespace engine {

void RecordingAnalyticsSink::LogEvent(std::string_view name,
                                      const AnalyticsParameters& parameters) {
    events_.push_back({std::string(name), parameters});
    if (observer_)
        observer_(events_.back());
}

}  // namespace engine
