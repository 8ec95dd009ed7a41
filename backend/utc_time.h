// The current time as the back end writes it: ISO 8601 in UTC with milliseconds.
#pragma once

#include <string>

namespace orvana::backend {

// e.g. "2025-03-04T05:06:07.089Z"
std::string UtcTimestampNow();

}  // namespace orvana::backend
