// The JSON reader and writer behind every record: text read by the fast tokenizer
// (json_simd_reader.h) or else by the depth-limited reference parser, whose refusals say where in
// the text they are; forgiving scalar conversions and the tree access the record templates use.
#include "src/records/json_serializable.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/codec/json_text_positions.h"
#include "src/records/json_simd_reader.h"

namespace orvana {
namespace {

// An integer of type I from any JSON number; 0 for other types, out-of-range or non-finite values.
template <class I>
I IntegerFrom(const Json& tree) {
    if (tree.is_number_unsigned()) {
        const auto value = tree.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            return 0;
        return static_cast<I>(value);
    }
    if (tree.is_number_integer()) {
        const auto value = tree.get<std::int64_t>();
        if (value < std::numeric_limits<I>::min() || value > std::numeric_limits<I>::max()) {
            return 0;
        }
        return static_cast<I>(value);
    }
    if (tree.is_number_float()) {
        const double value = std::trunc(tree.get<double>());
        // The upper bound is exclusive: max() + 1 is exact in a double, max() itself may not be.
        constexpr double upper = 2.0 * static_cast<double>(std::numeric_limits<I>::max() / 2 + 1);
        constexpr double lower = static_cast<double>(std::numeric_limits<I>::min());
        if (!std::isfinite(value) || value < lower || value >= upper)
            return 0;
        return static_cast<I>(value);
    }
    return 0;
}

double DoubleFrom(const Json& tree) {
    if (!tree.is_number())
        return 0.0;
    const double value = tree.get<double>();
    return std::isfinite(value) ? value : 0.0;
}

// A float stored as the double of its shortest decimal form, so that 0.1f is written "0.1" and
// reads back as the same float.
double WidenFloat(float value) {
    if (!std::isfinite(value))
        return 0.0;
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error != std::errc())
        return static_cast<double>(value);
    double wide = 0.0;
    std::from_chars(digits, end, wide);
    return wide;
}

// Builds the tree from the reader's events in linear time, refusing nesting deeper than
// kMaxJsonDepth and more than kMaxJsonValues values. Finished values wait on one stack (keys on
// another) until their container ends; the container is then made in storage of its exact size and
// the values are moved in, so no member is ever copied. (The library's own builder inserts each
// container into its parent before filling it, and its object members have no noexcept move, so a
// growing parent deep-copies them; it also looks up every key, which makes a wide object
// quadratic.) A repeated key keeps its first place and takes the last value, as the library does.
class LimitedTreeBuilder final : public nlohmann::json_sax<Json> {
public:
    LimitedTreeBuilder(Json& root, std::size_t max_values) : root_(root), max_values_(max_values) {}

    bool null() override { return Count() && Finish(Json(nullptr)); }
    bool boolean(bool value) override { return Count() && Finish(Json(value)); }
    bool number_integer(number_integer_t value) override { return Count() && Finish(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override {
        return Count() && Finish(Json(value));
    }
    bool number_float(number_float_t value, const string_t&) override {
        return Count() && Finish(Json(value));
    }
    bool string(string_t& value) override { return Count() && Finish(Json(std::move(value))); }
    bool binary(binary_t&) override { return Fail(Refusal::None, "binary values are not JSON"); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t& value) override {
        keys_.push_back(std::move(value));
        return true;
    }
    bool end_object() override { return Finish(CloseObject()); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Finish(CloseArray()); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // A number too large for a double is found by the scan, which knows where it starts.
        refusal_ = error.id == 406 ? Refusal::Overflow : Refusal::Syntax;
        error_ = error.what();
        // The parser counts the bytes it has read, the offending one last.
        error_offset_ = position > 0 ? position - 1 : 0;
        return false;
    }

    // Why the builder stopped: the parser's message or a limit; for a syntax error, the offset
    // of the byte at fault.
    enum class Refusal { None, Syntax, Overflow, Depth, Values };
    const std::string& Error() const { return error_; }
    Refusal Refused() const { return refusal_; }
    std::size_t ErrorOffset() const { return error_offset_; }

private:
    // Objects up to this many keys find repeated keys by a scan; wider ones through an index.
    static constexpr std::size_t kScanLimit = 16;

    // An open container: where its values (and, for an object, its keys) start on the stacks.
    struct Frame {
        std::size_t first_value;
        std::size_t first_key;
    };

    bool Fail(Refusal refusal, std::string message) {
        refusal_ = refusal;
        error_ = std::move(message);
        return false;
    }

    bool Count() {
        if (++values_ <= max_values_)
            return true;
        return Fail(Refusal::Values, "more than " + std::to_string(max_values_) + " values");
    }

    bool Open() {
        if (!Count())
            return false;
        if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth))
            return Fail(Refusal::Depth,
                        "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        frames_.push_back(Frame{pending_.size(), keys_.size()});
        return true;
    }

    // A finished value goes to its container's stack, or becomes the root.
    bool Finish(Json&& value) {
        if (frames_.empty()) {
            root_ = std::move(value);
        } else {
            pending_.push_back(std::move(value));
        }
        return true;
    }

    Json CloseArray() {
        const Frame frame = frames_.back();
        frames_.pop_back();
        Json array(Json::value_t::array);
        auto& elements = array.get_ref<Json::array_t&>();
        elements.reserve(pending_.size() - frame.first_value);
        for (std::size_t i = frame.first_value; i < pending_.size(); ++i)
            elements.push_back(std::move(pending_[i]));
        pending_.resize(frame.first_value);
        return array;
    }

    Json CloseObject() {
        const Frame frame = frames_.back();
        frames_.pop_back();
        const std::size_t count = keys_.size() - frame.first_key;
        Json object(Json::value_t::object);
        std::vector<Json::object_t::value_type>& members = object.get_ref<Json::object_t&>();
        members.reserve(count);
        // Keys of the members already placed; used only for wide objects. The views stay valid
        // because the members' storage never grows past its reservation.
        const bool wide = count > kScanLimit;
        std::unordered_map<std::string_view, std::size_t> index;
        for (std::size_t i = 0; i < count; ++i) {
            std::string& key = keys_[frame.first_key + i];
            Json& value = pending_[frame.first_value + i];
            if (const std::size_t at = FindMember(members, wide ? &index : nullptr, key);
                at != kNone) {
                members[at].second = std::move(value);
                continue;
            }
            members.emplace_back(std::move(key), std::move(value));
            if (wide)
                index.emplace(members.back().first, members.size() - 1);
        }
        keys_.resize(frame.first_key);
        pending_.resize(frame.first_value);
        return object;
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The place of key among the members placed so far; the index when there is one.
    static std::size_t FindMember(const std::vector<Json::object_t::value_type>& members,
                                  const std::unordered_map<std::string_view, std::size_t>* index,
                                  const std::string& key) {
        if (index) {
            const auto it = index->find(key);
            return it == index->end() ? kNone : it->second;
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].first == key)
                return i;
        }
        return kNone;
    }

    Json& root_;
    std::vector<Frame> frames_;
    std::vector<Json> pending_;      // finished values of the open containers, innermost last
    std::vector<std::string> keys_;  // keys of the open objects' values, innermost last
    const std::size_t max_values_;
    std::size_t values_ = 0;
    std::string error_;
    Refusal refusal_ = Refusal::None;
    std::size_t error_offset_ = 0;
};

// "line 3, column 14, at assets.objects[0].name: " + words, for the byte at `offset`.
std::string AtOffset(std::string_view text, std::size_t offset, const std::string& words) {
    return engine::DescribeJsonPlace(text, offset, kMaxJsonDepth) + ": " + words;
}

// Where in the text a refusal lies: the byte the parser stopped at, or the value that broke a
// limit, found by scanning the text again (only on failure, so reading stays as fast).
std::string DescribeTextRefusal(std::string_view text, const LimitedTreeBuilder& builder,
                                const std::string& message, std::size_t max_values) {
    using Refusal = LimitedTreeBuilder::Refusal;
    const std::string words = engine::JsonParserWords(message);
    std::size_t offset = engine::JsonValuePlace::kNone;
    switch (builder.Refused()) {
        case Refusal::Syntax:
            offset = builder.ErrorOffset();
            break;
        case Refusal::Overflow:
            offset = engine::FindOverflowingJsonNumber(text, kMaxJsonDepth);
            break;
        case Refusal::Depth: {
            const auto scan = engine::ScanJsonValues(text, kMaxJsonDepth, {});
            if (scan.end == engine::JsonScanResult::End::TooDeep)
                offset = scan.offset;
            break;
        }
        case Refusal::Values: {
            std::size_t values = 0;
            const auto scan = engine::ScanJsonValues(
                text, kMaxJsonDepth, [&](const engine::JsonPath&, const engine::JsonValuePlace&) {
                    return ++values <= max_values;
                });
            if (scan.end == engine::JsonScanResult::End::Stopped)
                offset = scan.offset;
            break;
        }
        case Refusal::None:
            break;
    }
    return offset == engine::JsonValuePlace::kNone ? words : AtOffset(text, offset, words);
}

}  // namespace

bool ParseJsonText(std::string_view text, Json& out, std::string* error) {
    // The library's lexer takes a NUL byte for the end of the text; JSON never holds a raw one.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error)
            *error = AtOffset(text, nul, "NUL byte in JSON text");
        return false;
    }
    // The fast tokenizer reads what it reads exactly as the reference reader; whatever it
    // leaves, the reference reader decides (and says why it refuses).
    if (json_detail::ReadTextWithSimdjson(text, out, kMaxJsonValues))
        return true;
    return json_detail::BuildTree(text, json_detail::TreeFormat::Text, out, error);
}

std::string DumpJsonText(const Json& tree) {
    return tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace json_detail {

bool BuildTree(std::string_view bytes, TreeFormat format, Json& out, std::string* error,
               std::size_t max_values) {
    Json tree;
    LimitedTreeBuilder builder(tree, max_values);
    bool ok = false;
    std::string message;
    try {
        ok = format == TreeFormat::Text
                 ? Json::sax_parse(bytes, &builder, Json::input_format_t::json)
                 : Json::sax_parse(bytes, &builder, Json::input_format_t::cbor);
        message = builder.Error();
    } catch (const std::exception& caught) {
        // The library throws for a few limits (an object count above what memory can address).
        ok = false;
        message = caught.what();
    }
    if (!ok) {
        if (error && format == TreeFormat::Text)
            *error = DescribeTextRefusal(bytes, builder, message, max_values);
        else if (error)
            *error = message;
        if (error && error->empty())
            *error = "unreadable input";
        return false;
    }
    out = std::move(tree);
    return true;
}

const Json* FindMember(const Json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::size_t ArraySize(const Json& array) {
    return array.is_array() ? array.size() : 0;
}

const Json& ArrayElement(const Json& array, std::size_t index) {
    return array[index];
}

void ForEachMember(const Json& object,
                   void (*visit)(void* context, const std::string& key, const Json& value),
                   void* context) {
    if (!object.is_object())
        return;
    for (const auto& [key, value] : object.items())
        visit(context, key, value);
}

void MakeObject(Json& tree) {
    tree = Json::object();
}

void MakeArray(Json& tree, std::size_t reserve) {
    tree = Json::array();
    tree.get_ref<Json::array_t&>().reserve(reserve);
}

Json& AddMember(Json& object, std::string_view key) {
    return object[std::string(key)];
}

Json& AppendElement(Json& array) {
    return array.emplace_back();
}

std::string DumpWith(const void* source, WriteFn write) {
    Json tree;
    write(source, tree);
    return DumpJsonText(tree);
}

bool ParseWith(std::string_view text, void* target, ReadFn read, bool require_object) {
    Json tree;
    if (!ParseJsonText(text, tree))
        return false;
    if (require_object && !tree.is_object())
        return false;
    read(target, tree);
    return true;
}

}  // namespace json_detail

void ReadValue(const Json& tree, std::string& out) {
    if (tree.is_string()) {
        out = tree.get_ref<const Json::string_t&>();
    } else {
        out.clear();
    }
}

void ReadValue(const Json& tree, bool& out) {
    out = tree.is_boolean() && tree.get<bool>();
}
void ReadValue(const Json& tree, int& out) {
    out = IntegerFrom<int>(tree);
}
void ReadValue(const Json& tree, std::int64_t& out) {
    out = IntegerFrom<std::int64_t>(tree);
}
void ReadValue(const Json& tree, double& out) {
    out = DoubleFrom(tree);
}

void ReadValue(const Json& tree, float& out) {
    const double value = DoubleFrom(tree);
    const bool fits = std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max());
    out = fits ? static_cast<float>(value) : 0.0f;
}

void ReadValue(const Json& tree, glm::vec3& out) {
    out = glm::vec3(0.0f);
    if (!tree.is_object())
        return;
    const char* const keys[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        if (const Json* value = json_detail::FindMember(tree, keys[i]))
            ReadValue(*value, out[i]);
    }
}

void ReadValue(const Json& tree, Json& out) {
    out = tree;
}

void ReadValue(Json&& tree, Json& out) {
    out = std::move(tree);
}

void WriteValue(Json& tree, const std::string& value) {
    tree = value;
}
void WriteValue(Json& tree, bool value) {
    tree = value;
}
void WriteValue(Json& tree, int value) {
    tree = value;
}
void WriteValue(Json& tree, std::int64_t value) {
    tree = value;
}
void WriteValue(Json& tree, float value) {
    tree = WidenFloat(value);
}
void WriteValue(Json& tree, double value) {
    tree = std::isfinite(value) ? value : 0.0;
}

void WriteValue(Json& tree, const glm::vec3& value) {
    tree = Json::object();
    tree["x"] = WidenFloat(value.x);
    tree["y"] = WidenFloat(value.y);
    tree["z"] = WidenFloat(value.z);
}

void WriteValue(Json& tree, const Json& value) {
    tree = value;
}

}  // namespace orvana
