// The text form of an error, as the log lines and debug views show it.
#include "src/records/error_model.h"

#include <utility>

namespace orvana {

ErrorModel ErrorModel::Make(std::string code, std::string status, std::string message) {
    ErrorModel model;
    model.code = std::move(code);
    model.status = std::move(status);
    model.message = std::move(message);
    return model;
}

std::string ErrorModel::ToString() const {
    return "Code : " + code + " - Message : " + message + " - Status : " + status;
}

}  // namespace orvana
