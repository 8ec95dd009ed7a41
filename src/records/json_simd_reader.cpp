// The tree built from simdjson's document, each container made in storage of its exact size and
// its values built in place, so that nothing is copied or moved twice.
#include "src/records/json_simd_reader.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvana::json_detail {
namespace {

// True when the text may hold the integer -0, which the reference reader keeps as a signed
// integer and simdjson gives as 0 like any other. A cheap scan: a hit inside a string only sends
// the document to the reference reader.
bool MayHoldNegativeZeroInteger(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end;) {
        const void* found = std::memchr(at, '-', static_cast<std::size_t>(end - at));
        if (!found)
            return false;
        const char* dash = static_cast<const char*>(found);
        at = dash + 1;
        if (at >= end || *at != '0')
            continue;
        const char next = at + 1 < end ? at[1] : ' ';
        if (next == '.' || next == 'e' || next == 'E' || (next >= '0' && next <= '9'))
            continue;
        const char before = dash > begin ? dash[-1] : ' ';
        if (before == '[' || before == ',' || before == ':' || before == ' ' || before == '\t' ||
            before == '\n' || before == '\r') {
            return true;
        }
    }
    return false;
}

class SimdTreeBuilder {
public:
    explicit SimdTreeBuilder(std::size_t max_values) : max_values_(max_values) {}

    // False when the document holds more values than allowed; `out` is then partly built.
    bool Build(simdjson::dom::element element, Json& out) {
        if (++values_ > max_values_)
            return false;
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
            case Type::OBJECT:
                return BuildObject(element.get_object().value_unsafe(), out);
            case Type::ARRAY:
                return BuildArray(element.get_array().value_unsafe(), out);
            case Type::STRING:
                out = Json(Json::value_t::string);
                out.get_ref<Json::string_t&>().assign(element.get_string().value_unsafe());
                return true;
            case Type::INT64: {
                // The reference reader keeps a number written without a sign as unsigned.
                const std::int64_t value = element.get_int64().value_unsafe();
                out = value >= 0 ? Json(static_cast<Json::number_unsigned_t>(value))
                                 : Json(static_cast<Json::number_integer_t>(value));
                return true;
            }
            case Type::UINT64:
                out =
                    Json(static_cast<Json::number_unsigned_t>(element.get_uint64().value_unsafe()));
                return true;
            case Type::DOUBLE:
                out = Json(static_cast<Json::number_float_t>(element.get_double().value_unsafe()));
                return true;
            case Type::BOOL:
                out = Json(element.get_bool().value_unsafe());
                return true;
            case Type::NULL_VALUE:
                out = Json(nullptr);
                return true;
        }
        return false;
    }

private:
    // Objects up to this many keys find repeated keys by a scan; wider ones through an index.
    static constexpr std::size_t kScanLimit = 16;
    // simdjson's element counts saturate at this value; larger containers are counted.
    static constexpr std::size_t kSaturatedCount = 0xFFFFFF;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    using Members = std::vector<Json::object_t::value_type>;

    template <class Container>
    static std::size_t CountOf(const Container& container) {
        std::size_t count = container.size();
        if (count < kSaturatedCount)
            return count;
        count = 0;
        for ([[maybe_unused]] auto item : container)
            ++count;
        return count;
    }

    bool BuildArray(simdjson::dom::array array, Json& out) {
        out = Json(Json::value_t::array);
        auto& elements = out.get_ref<Json::array_t&>();
        elements.reserve(CountOf(array));
        for (simdjson::dom::element element : array) {
            if (!Build(element, elements.emplace_back()))
                return false;
        }
        return true;
    }

    bool BuildObject(simdjson::dom::object object, Json& out) {
        out = Json(Json::value_t::object);
        // The members as the vector they are stored in (the map's own operator[] takes keys).
        Members& members = out.get_ref<Json::object_t&>();
        const std::size_t count = CountOf(object);
        // The members' storage never grows past this, so the index's views of their keys stay
        // valid and no member is ever relocated (which would copy it).
        members.reserve(count);
        const bool wide = count > kScanLimit;
        std::unordered_map<std::string_view, std::size_t> index;
        for (simdjson::dom::key_value_pair field : object) {
            if (const std::size_t at = Find(members, wide ? &index : nullptr, field.key);
                at != kNone) {
                Json value;
                if (!Build(field.value, value))
                    return false;
                members[at].second = std::move(value);
                continue;
            }
            auto& member =
                members.emplace_back(std::piecewise_construct, std::forward_as_tuple(field.key),
                                     std::forward_as_tuple());
            if (wide)
                index.emplace(member.first, members.size() - 1);
            if (!Build(field.value, member.second))
                return false;
        }
        return true;
    }

    static std::size_t Find(const Members& members,
                            const std::unordered_map<std::string_view, std::size_t>* index,
                            std::string_view key) {
        if (index) {
            const auto it = index->find(key);
            return it == index->end() ? kNone : it->second;
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            const std::string& placed = members[i].first;
            if (placed.size() == key.size() && (key.empty() || placed[0] == key[0]) &&
                placed == key) {
                return i;
            }
        }
        return kNone;
    }

    const std::size_t max_values_;
    std::size_t values_ = 0;
};

}  // namespace

bool ReadTextWithSimdjson(std::string_view text, Json& out, std::size_t max_values) {
    if (text.empty() || MayHoldNegativeZeroInteger(text))
        return false;
    simdjson::dom::parser parser;
    // The tokenizer refuses nesting deeper than the reader's limit, as that reader counts it.
    if (parser.allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS)
        return false;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS)
        return false;
    Json tree;
    if (!SimdTreeBuilder(max_values).Build(root, tree))
        return false;
    out = std::move(tree);
    return true;
}

}  // namespace orvana::json_detail
