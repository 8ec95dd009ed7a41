// Two small checks of the sign-in: the internet probe (a plain HTTP read of a well-known page;
// any answer means the internet can be reached) and the login time from "getCurrentTime", with
// the device's Unix seconds when the server cannot say.
#pragma once

#include <string>

#include "engine/core/task.h"

namespace orvana {

struct SessionChecks {
    static constexpr double kProbeTimeoutSeconds = 10;

    // Sets `reachable` once the probe has its answer.
    static engine::Task InternetProbe(bool& reachable);
    // Fetches the login time into OrvanaDataManager::LoginTime.
    static engine::Task FetchLoginTime();
    // The login time read from a "getCurrentTime" reply body, or none when the body is not a
    // JSON object; an object without "result" leaves `unchanged`.
    static std::string LoginTimeFromReply(const std::string& body, bool& isObject,
                                          const std::string& unchanged);
};

}  // namespace orvana
