// fmt formats the calendar part; the milliseconds are appended by hand.
#include "backend/utc_time.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>

namespace orvana::backend {

std::string UtcTimestampNow() {
    auto now = std::chrono::system_clock::now();
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z",
                       fmt::gmtime(std::chrono::system_clock::to_time_t(now)),
                       static_cast<int>(millis));
}

}  // namespace orvana::backend
