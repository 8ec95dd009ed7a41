// A failure as the user-facing screens see it: an HTTP-like code ("0" when none applies), an
// upper-case status word and a message. Cloud function replies carry it under "error".
#pragma once

#include <string>

#include "src/records/json_serializable.h"

namespace orvana {

struct ErrorModel : JSONSerializeable<ErrorModel> {
    std::string code;
    std::string status;
    std::string message;

    static constexpr auto Fields() {
        return std::make_tuple(Field("code", &ErrorModel::code),
                               Field("status", &ErrorModel::status),
                               Field("message", &ErrorModel::message));
    }
    bool operator==(const ErrorModel&) const = default;

    static ErrorModel Make(std::string code, std::string status, std::string message = {});

    // "Code : " + code + " - Message : " + message + " - Status : " + status
    std::string ToString() const;
};

// The "error" part of a cloud function reply.
struct ErrorModelWrapper : JSONSerializeable<ErrorModelWrapper> {
    ErrorModel error;

    static constexpr auto Fields() {
        return std::make_tuple(Field("error", &ErrorModelWrapper::error));
    }
    bool operator==(const ErrorModelWrapper&) const = default;

    std::string ToString() const { return error.ToString(); }
};

}  // namespace orvana
