// The service status document "ServerStatus.json": "status" is "200" when the service is
// available and "502" under maintenance (anything else: unavailable); "message" is for the user.
#pragma once

#include <string>

#include "src/records/json_serializable.h"

namespace orvana {

struct ServerStatus : JSONSerializeable<ServerStatus> {
    std::string status;
    std::string message;

    static constexpr auto Fields() {
        return std::make_tuple(Field("status", &ServerStatus::status),
                               Field("message", &ServerStatus::message));
    }
    bool operator==(const ServerStatus&) const = default;

    static constexpr std::string_view kAvailable = "200";
    static constexpr std::string_view kMaintenance = "502";
    // Where the document lives: the storage's main directory + "ServerStatus.json".
    static std::string Address();
};

}  // namespace orvana
