// Two small checks of the sign-in: the internet probe (a plain HTTP read of a well-known page;
// any answer means the internet can be reached) and the login time from "getCurrentTime", with
// the device's Unix seconds when the server cannot say. The login time is fetched on an object
// of its own that survives screen changes, since the gallery often opens before the reply.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/task.h"

namespace engine {
class World;
}

namespace orvana {

struct SessionChecks {
    static constexpr double kProbeTimeoutSeconds = 10;

    // Sets `reachable` once the probe has its answer.
    static engine::Task InternetProbe(bool& reachable);
    // Fetches the login time into OrvanaDataManager::LoginTime.
    static engine::Task FetchLoginTime();
    // Runs FetchLoginTime on a new object that survives screen changes and goes once it ends.
    static void StartLoginTimeFetch(engine::World& world);
    // The device's current time as Unix seconds in decimal.
    static std::string DeviceUnixSeconds();
    // The login time read from a "getCurrentTime" reply body, or none when the body is not a
    // JSON object; an object without "result" leaves `unchanged`.
    static std::string LoginTimeFromReply(const std::string& body, bool& isObject,
                                          const std::string& unchanged);
};

// The host of one login time fetch (see SessionChecks::StartLoginTimeFetch).
class LoginTimeFetch : public engine::Component {
public:
    static constexpr std::string_view kObjectName = "Login Time Fetch";

    void Start() override;

private:
    engine::Task FetchThenLeave();
};

}  // namespace orvana
