// The walk over a record's field list and the type rules, one message per key at fault.
#include "tools/lesson_check/record_check.h"

#include <cctype>
#include <cmath>

namespace orvana::lesson_check::record_detail {
namespace {

// Judges parsed JSON values against what a viewer field can hold, and words each mismatch so that
// it also says what the viewer will read instead. A check tests the JSON type first and hands a
// mismatch to WrongType, which quotes the value through Describe; a value of the right type goes
// on to its range or its members. Errors stand for values that are lost and read as empty or 0,
// warnings for a dropped fraction or an ignored key. Findings collect in the caller's
// JsonFileProblems, under the path passed in.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Prints plain digits, never an exponent. The limits of 64-bit integers take at most 20
// characters, so they fit the buffer.
std::string WholeNumber(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", value);
    return text;
}

}  // namespace

std::string Describe(const nlohmann::json& value) {
    constexpr std::size_t kShown = 40;
    switch (value.type()) {
        case nlohmann::json::value_t::string: {
            // The dump escapes line breaks, which keeps the message on one line, and the replace
            // handler stands in for invalid UTF-8, where the default one would throw.
            std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            if (text.size() > kShown)
                text = text.substr(0, kShown) + "...\"";
            return "a string (" + text + ")";
        }
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "a list";
        default:
            return "a number (" + value.dump() + ")";
    }
}

void WrongType(const nlohmann::json& value, const engine::JsonPath& path, std::string_view noun,
               std::string_view empty, JsonFileProblems& problems) {
    problems.Error(path, "must be " + std::string(noun) + ", not " + Describe(value) +
                             "; the viewer reads it as " + std::string(empty));
}

void CheckInteger(const nlohmann::json& value, const engine::JsonPath& path, long double lowest,
                  long double highest, JsonFileProblems& problems) {
    if (!value.is_number()) {
        WrongType(value, path, "a whole number", "0", problems);
        return;
    }
    // Unsigned is asked first: is_number_integer also holds for unsigned values, and one above the
    // int64_t range would come out negative.
    const long double number = value.is_number_unsigned()  ? value.get<std::uint64_t>()
                               : value.is_number_integer() ? value.get<std::int64_t>()
                                                           : value.get<double>();
    const long double whole = std::trunc(number);
    // The range is tested after the fraction is cut: with limits 0 to 255, 255.5 is a warning and
    // reads as 255, while 256 is an error.
    if (whole < lowest || whole > highest) {
        problems.Error(path, "is outside " + WholeNumber(lowest) + " to " + WholeNumber(highest) +
                                 "; the viewer reads it as 0");
    } else if (whole != number) {
        problems.Warning(path,
                         "is not a whole number; the viewer reads it as " + WholeNumber(whole));
    }
}

void CheckNumber(const nlohmann::json& value, const engine::JsonPath& path, long double largest,
                 JsonFileProblems& problems) {
    if (!value.is_number()) {
        WrongType(value, path, "a number", "0", problems);
        return;
    }
    if (std::fabs(static_cast<long double>(value.get<double>())) > largest)
        problems.Error(path, "is too large for the viewer; it reads it as 0");
}

void CheckVector(const nlohmann::json& value, const engine::JsonPath& path,
                 JsonFileProblems& problems) {
    if (!value.is_object()) {
        WrongType(value, path, "a vector {\"x\", \"y\", \"z\"}", "(0, 0, 0)", problems);
        return;
    }
    static const std::vector<std::string_view> kAxes = {"x", "y", "z"};
    // Walks the keys that are present, so a missing axis is not reported.
    for (const auto& [key, member] : value.items()) {
        if (key == "x" || key == "y" || key == "z")
            CheckNumber(member, path.Key(key), std::numeric_limits<float>::max(), problems);
        else
            UnknownKey(path, key, kAxes, problems);
    }
}

void UnknownKey(const engine::JsonPath& path, std::string_view key,
                const std::vector<std::string_view>& keys, JsonFileProblems& problems) {
    std::string what = "is not a key the viewer reads";
    for (std::string_view known : keys) {
        // The first key that matches wins: "Name" suggests "name".
        if (EqualIgnoringCase(known, key)) {
            what += "; keys are case-sensitive: did you mean \"" + std::string(known) + "\"?";
            break;
        }
    }
    problems.Warning(path.Key(key), what, true);
}

}  // namespace orvana::lesson_check::record_detail
