// The base of every JSON record. A record lists its fields once, in `Fields()`; reading, writing,
// nesting and the saved-file store all work from that list, so a record needs no other code.
//
//     struct PlayerModel : JSONSerializeable<PlayerModel> {
//         glm::vec3 position{};
//         static constexpr auto Fields() { return std::make_tuple(Field("position",
//                                                                       &PlayerModel::position)); }
//     };
//
// Reading never throws. A missing key, or a key whose value has the wrong JSON type, leaves the
// field at the empty value of its type (0, false, "", an empty list, a record of empty fields, a
// null tree); numbers convert between integer and floating forms (1 and 1.0 read alike, fractions
// are truncated toward zero, values out of the field's range read as 0); unknown keys are ignored.
// Text that is not JSON, or whose root is not an object, is the one failure: `TryCreateFromJSON`
// returns none for it and `CreateFromJSON` returns the all-empty record.
//
// Field types: std::string, bool, int, std::int64_t, float, double, glm::vec3 (as {"x","y","z"}),
// nested records, std::vector and std::map<std::string, ...> of any of these, and `Json` trees
// for free-form parts. A derived record names its base record as the second template argument
// and starts its field list with the base's: `std::tuple_cat(ObjectModel::Fields(), ...)`.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvana {

// A generic JSON tree whose objects keep their keys in insertion order.
using Json = nlohmann::ordered_json;

// One entry of a record's field list: the JSON key and the member it fills.
template <class C, class M>
struct JsonField {
    std::string_view key;
    M C::*member;
};

template <class C, class M>
constexpr JsonField<C, M> Field(std::string_view key, M C::*member) {
    return {key, member};
}

template <class T>
concept JsonRecord = requires {
    T::Fields();
};

// Objects nested deeper than this are refused by the readers, so that no later recursive walk of
// an untrusted tree (writing, copying, comparing) can exhaust the stack.
inline constexpr int kMaxJsonDepth = 512;
// More values than this in one document are refused, so that a hostile reply cannot make the
// reader allocate without bound: one value for every four bytes of the largest document read (a
// 16 MiB scene), over three times as dense as real scenes (about 73,000 values per MB).
inline constexpr std::size_t kMaxJsonValues = (std::size_t(16) << 20) / 4;

// Reads JSON text into a tree; false (and `error` set, when given) for text that is not JSON.
bool ParseJsonText(std::string_view text, Json& out, std::string* error = nullptr);

// Compact JSON text of a tree; strings that are not valid UTF-8 are written with U+FFFD.
std::string DumpJsonText(const Json& tree);

// Tree access used by the templates below, so that this header needs only the JSON declarations.
namespace json_detail {
const Json* FindMember(const Json& object, std::string_view key);  // null: no object or no key
std::size_t ArraySize(const Json& array);                          // 0 when not an array
const Json& ArrayElement(const Json& array, std::size_t index);
void ForEachMember(const Json& object,
                   void (*visit)(void* context, const std::string& key, const Json& value),
                   void* context);
void MakeObject(Json& tree);
void MakeArray(Json& tree, std::size_t reserve);
Json& AddMember(Json& object, std::string_view key);
Json& AppendElement(Json& array);

// The reference reader: builds a tree from JSON text or CBOR bytes with the JSON library's parser,
// refusing nesting deeper than kMaxJsonDepth; false (and `error` set, when given) for input that
// cannot be read. ParseJsonText reads text with a faster tokenizer first, to the same tree.
enum class TreeFormat { Text, Cbor };
// `max_values` is kMaxJsonValues everywhere but in tests of the cap itself.
bool BuildTree(std::string_view bytes, TreeFormat format, Json& out, std::string* error,
               std::size_t max_values = kMaxJsonValues);

using WriteFn = void (*)(const void* source, Json& tree);
// The reader may take the tree apart: it is dropped after the call.
using ReadFn = void (*)(void* target, Json& tree);
// Builds a tree with `write` and returns its compact text.
std::string DumpWith(const void* source, WriteFn write);
// Parses text and hands the tree to `read`; false for text that is not JSON or, when
// `require_object`, whose root is not an object.
bool ParseWith(std::string_view text, void* target, ReadFn read, bool require_object);
}  // namespace json_detail

// Reading a value from a tree (the empty value when the tree has another type) and writing one.
void ReadValue(const Json& tree, std::string& out);
void ReadValue(const Json& tree, bool& out);
void ReadValue(const Json& tree, int& out);
void ReadValue(const Json& tree, std::int64_t& out);
void ReadValue(const Json& tree, float& out);
void ReadValue(const Json& tree, double& out);
void ReadValue(const Json& tree, glm::vec3& out);
void ReadValue(const Json& tree, Json& out);
// A tree handed over whole is moved, not copied (saved scene documents can be megabytes).
void ReadValue(Json&& tree, Json& out);
void WriteValue(Json& tree, const std::string& value);
void WriteValue(Json& tree, bool value);
void WriteValue(Json& tree, int value);
void WriteValue(Json& tree, std::int64_t value);
void WriteValue(Json& tree, float value);
void WriteValue(Json& tree, double value);
void WriteValue(Json& tree, const glm::vec3& value);
void WriteValue(Json& tree, const Json& value);

template <class E>
void ReadValue(const Json& tree, std::vector<E>& out);
template <class E>
void ReadValue(const Json& tree, std::map<std::string, E>& out);
template <JsonRecord T>
void ReadValue(const Json& tree, T& out);
template <class E>
void WriteValue(Json& tree, const std::vector<E>& value);
template <class E>
void WriteValue(Json& tree, const std::map<std::string, E>& value);
template <JsonRecord T>
void WriteValue(Json& tree, const T& value);

template <class E>
void ReadValue(const Json& tree, std::vector<E>& out) {
    out.clear();
    const std::size_t size = json_detail::ArraySize(tree);
    out.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        ReadValue(json_detail::ArrayElement(tree, i), out[i]);
}

template <class E>
void ReadValue(const Json& tree, std::map<std::string, E>& out) {
    out.clear();
    json_detail::ForEachMember(
        tree,
        [](void* context, const std::string& key, const Json& value) {
            ReadValue(value, (*static_cast<std::map<std::string, E>*>(context))[key]);
        },
        &out);
}

template <JsonRecord T>
void ReadValue(const Json& tree, T& out) {
    out = T{};
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    if (const Json* value = json_detail::FindMember(tree, field.key)) {
                        ReadValue(*value, out.*(field.member));
                    }
                }(),
                ...);
        },
        T::Fields());
}

template <class E>
void WriteValue(Json& tree, const std::vector<E>& value) {
    json_detail::MakeArray(tree, value.size());
    for (const E& element : value)
        WriteValue(json_detail::AppendElement(tree), element);
}

template <class E>
void WriteValue(Json& tree, const std::map<std::string, E>& value) {
    json_detail::MakeObject(tree);
    for (const auto& [key, element] : value)
        WriteValue(json_detail::AddMember(tree, key), element);
}

template <JsonRecord T>
void WriteValue(Json& tree, const T& value) {
    json_detail::MakeObject(tree);
    std::apply(
        [&](const auto&... field) {
            (WriteValue(json_detail::AddMember(tree, field.key), value.*(field.member)), ...);
        },
        T::Fields());
}

// Any supported value (record, list, map, scalar, tree) from JSON text and back. `ReadJsonText`
// leaves `out` untouched and returns false when the text is not JSON.
template <class V>
bool ReadJsonText(std::string_view text, V& out) {
    return json_detail::ParseWith(
        text, &out,
        [](void* target, Json& tree) { ReadValue(std::move(tree), *static_cast<V*>(target)); },
        false);
}

template <class V>
std::string WriteJsonText(const V& value) {
    return json_detail::DumpWith(&value, [](const void* source, Json& tree) {
        WriteValue(tree, *static_cast<const V*>(source));
    });
}

// The root of every record hierarchy; holds nothing.
struct JsonRecordRoot {
    bool operator==(const JsonRecordRoot&) const = default;
};

template <class T, class Base = JsonRecordRoot>
class JSONSerializeable : public Base {
public:
    // The record read from text; none when the text is not JSON or its root is not an object.
    static std::optional<T> TryCreateFromJSON(std::string_view text) {
        T record;
        const bool ok = json_detail::ParseWith(
            text, &record,
            [](void* target, Json& tree) { ReadValue(std::move(tree), *static_cast<T*>(target)); },
            true);
        if (!ok)
            return std::nullopt;
        return record;
    }

    // The record read from text; the all-empty record when the text cannot be read.
    static T CreateFromJSON(std::string_view text) { return TryCreateFromJSON(text).value_or(T{}); }

    // Compact JSON text, keys in field declaration order.
    std::string CreateToJSON() const { return WriteJsonText(Self()); }

    // Nesting inside other trees (request bodies, saved files, free-form parts).
    void FromJson(const Json& tree) { ReadValue(tree, Self()); }
    void ToJson(Json& tree) const { WriteValue(tree, Self()); }
    template <class J = Json>
    J ToJson() const {
        J tree;
        WriteValue(tree, Self());
        return tree;
    }

    // Every record declares its own equality (usually `= default`); comparing two records of a
    // type that does not is a compile error here rather than a comparison of the empty base.
    bool operator==(const JSONSerializeable&) const = default;
    template <class U>
    requires std::same_as<U, T>
    bool operator==(const U&) const = delete;

private:
    T& Self() { return static_cast<T&>(*this); }
    const T& Self() const { return static_cast<const T&>(*this); }
};

}  // namespace orvana
