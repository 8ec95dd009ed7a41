// The builder of cloud function request bodies: keys in insertion order, each filled once, with
// strings, numbers, booleans, lists, maps, records, JSON trees or other forms (which nest as
// objects). The call convention wraps a form as {"data": form}.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "src/records/json_serializable.h"

namespace orvana {

namespace form_detail {
template <class V>
inline constexpr bool kIsText =
    std::is_same_v<std::decay_t<V>, std::string> ||
    std::is_same_v<std::decay_t<V>, std::string_view> ||
    std::is_same_v<std::decay_t<V>, const char*> || std::is_same_v<std::decay_t<V>, char*>;
}  // namespace form_detail

class OrvanaForm {
public:
    OrvanaForm();
    OrvanaForm(const OrvanaForm& other);
    OrvanaForm& operator=(const OrvanaForm& other);
    OrvanaForm(OrvanaForm&&) noexcept;
    OrvanaForm& operator=(OrvanaForm&&) noexcept;
    ~OrvanaForm();

    // Adds the pair. A key that is already filled is refused: the form keeps its first value,
    // a warning names the key and the result is false.
    bool Fill(std::string_view key, std::string_view value);
    bool Fill(std::string_view key, const char* value) {
        return Fill(key, std::string_view(value));
    }
    bool Fill(std::string_view key, const OrvanaForm& form);
    // Integers are written without a fraction, doubles in round-trip precision; lists, string
    // maps and records (JSONSerializeable) as arrays and objects, trees as they are.
    template <class V>
    requires(!form_detail::kIsText<V>) bool Fill(std::string_view key, const V& value) {
        Json* slot = NewSlot(key);
        if (!slot)
            return false;
        WriteValue(*slot, value);
        return true;
    }

    bool Contains(std::string_view key) const;
    // The dictionary of filled pairs, a JSON object in insertion order.
    const Json& Elements() const { return *elements_; }

    // Compact JSON text of the pairs ("{}" for an empty form).
    std::string Serialize() const;
    // Serialize() read back as a generic tree.
    Json SelfDeserialize() const;

private:
    // The new value's place, or null (with the warning) when the key is already filled.
    Json* NewSlot(std::string_view key);

    std::unique_ptr<Json> elements_;
};

}  // namespace orvana
