// The string fields of the sign-in services' JSON replies: a missing or non-string field reads
// as empty.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace engine {

inline std::string StringField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace engine
