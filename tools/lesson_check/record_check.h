// Checks a JSON tree against a viewer record, key by key and type by type, from the record's own
// field list (`Fields()`), so that the check reads exactly the keys and types the viewer reads:
// an unknown key is a warning (the viewer ignores it), a value of the wrong type an error (the
// viewer reads it as the empty value), and so is a number outside what the field holds.
#pragma once

#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "backend/content_problems.h"
#include "engine/codec/json_text_positions.h"
#include "src/records/json_serializable.h"

namespace orvana::lesson_check {

using backend::JsonFileProblems;

namespace record_detail {

template <class T>
struct ListOf : std::false_type {};
template <class E>
struct ListOf<std::vector<E>> : std::true_type {
    using Element = E;
};
template <class T>
struct MapOf : std::false_type {};
template <class E>
struct MapOf<std::map<std::string, E>> : std::true_type {
    using Element = E;
};
template <class F>
struct FieldOf;
template <class C, class M>
struct FieldOf<JsonField<C, M>> {
    using Member = M;
};
template <class>
inline constexpr bool kUnsupported = false;

// How a value of the JSON text reads in a message: `a string ("0")`, `a number (1.5)`, `null`.
std::string Describe(const nlohmann::json& value);
// "must be NOUN, not WHAT; the viewer reads it as EMPTY".
void WrongType(const nlohmann::json& value, const engine::JsonPath& path, std::string_view noun,
               std::string_view empty, JsonFileProblems& problems);
// Integers of the given range: a fraction is a warning (the whole part is read), a value
// outside the range an error (it reads as 0).
void CheckInteger(const nlohmann::json& value, const engine::JsonPath& path, long double lowest,
                  long double highest, JsonFileProblems& problems);
// Numbers of a float field: beyond the largest float they read as 0.
void CheckNumber(const nlohmann::json& value, const engine::JsonPath& path, long double largest,
                 JsonFileProblems& problems);
void CheckVector(const nlohmann::json& value, const engine::JsonPath& path,
                 JsonFileProblems& problems);
// An unknown key; `keys` are the record's own, to suggest one that differs only in case.
void UnknownKey(const engine::JsonPath& path, std::string_view key,
                const std::vector<std::string_view>& keys, JsonFileProblems& problems);

}  // namespace record_detail

template <JsonRecord T>
void CheckRecord(const nlohmann::json& value, const engine::JsonPath& path,
                 JsonFileProblems& problems);

// Checks `value` as the viewer reads a member of type M.
template <class M>
void CheckValue(const nlohmann::json& value, const engine::JsonPath& path,
                JsonFileProblems& problems) {
    using namespace record_detail;
    if constexpr (std::is_same_v<M, std::string>) {
        if (!value.is_string())
            WrongType(value, path, "a string", "\"\"", problems);
    } else if constexpr (std::is_same_v<M, bool>) {
        if (!value.is_boolean())
            WrongType(value, path, "true or false", "false", problems);
    } else if constexpr (std::is_integral_v<M>) {
        CheckInteger(value, path, static_cast<long double>(std::numeric_limits<M>::lowest()),
                     static_cast<long double>(std::numeric_limits<M>::max()), problems);
    } else if constexpr (std::is_floating_point_v<M>) {
        CheckNumber(value, path, static_cast<long double>(std::numeric_limits<M>::max()), problems);
    } else if constexpr (std::is_same_v<M, glm::vec3>) {
        CheckVector(value, path, problems);
    } else if constexpr (std::is_same_v<M, Json>) {
        // Free-form: any JSON is read as it is.
    } else if constexpr (ListOf<M>::value) {
        if (!value.is_array()) {
            WrongType(value, path, "a list", "[]", problems);
            return;
        }
        for (std::size_t i = 0; i < value.size(); ++i)
            CheckValue<typename ListOf<M>::Element>(value[i], path.Index(i), problems);
    } else if constexpr (MapOf<M>::value) {
        if (!value.is_object()) {
            WrongType(value, path, "an object", "{}", problems);
            return;
        }
        for (const auto& [key, member] : value.items())
            CheckValue<typename MapOf<M>::Element>(member, path.Key(key), problems);
    } else if constexpr (JsonRecord<M>) {
        CheckRecord<M>(value, path, problems);
    } else {
        static_assert(kUnsupported<M>, "a field type the viewer's records do not use");
    }
}

template <JsonRecord T>
void CheckRecord(const nlohmann::json& value, const engine::JsonPath& path,
                 JsonFileProblems& problems) {
    if (!value.is_object()) {
        record_detail::WrongType(value, path, "an object", "a record of empty values", problems);
        return;
    }
    std::vector<std::string_view> keys;
    std::apply([&](const auto&... field) { (keys.push_back(field.key), ...); }, T::Fields());
    for (const auto& item : value.items()) {
        // References, not structured bindings: clang 14 cannot capture those in a lambda.
        const auto& key = item.key();
        const auto& member = item.value();
        bool known = false;
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        using Member = typename record_detail::FieldOf<
                            std::remove_cvref_t<decltype(field)>>::Member;
                        if (!known && field.key == key) {
                            known = true;
                            CheckValue<Member>(member, path.Key(key), problems);
                        }
                    }(),
                    ...);
            },
            T::Fields());
        if (!known)
            record_detail::UnknownKey(path, key, keys, problems);
    }
}

}  // namespace orvana::lesson_check
