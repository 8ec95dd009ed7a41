// Rule parsing is strict: a typo in a test's rule fails at start-up instead of silently never
// matching.
#include "backend/fault_rules.h"

#include <fnmatch.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "backend/cloud_functions.h"

namespace orvana::backend {
namespace {

// The number must fill the whole text: "12x" stops early and fails, as do a leading space or plus
// sign and a value that overflows 64 bits. Both limits are inclusive.
std::int64_t ReadCount(std::string_view text, std::string_view what, std::int64_t min,
                       std::int64_t max) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        throw std::invalid_argument(
            fmt::format("{} must be a number from {} to {}, not \"{}\"", what, min, max, text));
    }
    return value;
}

}  // namespace

// Splits from the outside in. "storage:*.mp4=rate:4096@2" gives the kind "storage", the pattern
// "*.mp4", the count 2, the action "rate" and the argument "4096".
FaultRule FaultRule::Parse(std::string_view text) {
    FaultRule rule;
    rule.text = std::string(text);
    std::size_t colon = text.find(':');
    std::size_t equals = text.rfind('=');
    // Taking the first colon and the last equals sign lets the pattern contain both characters.
    // The order test refuses "function=status:503", whose only colon belongs to the action.
    if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon) {
        throw std::invalid_argument("a fault rule reads KIND:PATTERN=ACTION[@COUNT]");
    }
    std::string_view kind = text.substr(0, colon);
    if (kind == "function") {
        rule.target = FaultTarget::Function;
    } else if (kind == "storage") {
        rule.target = FaultTarget::Storage;
    } else if (kind == "auth") {
        rule.target = FaultTarget::Auth;
    } else {
        throw std::invalid_argument(
            fmt::format("unknown fault kind \"{}\" (function, storage, auth)", kind));
    }
    rule.pattern = std::string(text.substr(colon + 1, equals - colon - 1));
    if (rule.pattern.empty())
        throw std::invalid_argument("a fault rule needs a pattern");

    std::string_view action = text.substr(equals + 1);
    // The count is cut off first so that it does not end up in the action's argument. Without one,
    // the default of -1 stays and the rule never runs out.
    if (std::size_t at = action.find('@'); at != std::string_view::npos) {
        rule.count = ReadCount(action.substr(at + 1), "the match count", 1, 1000000000);
        action = action.substr(0, at);
    }
    std::size_t split = action.find(':');
    std::string_view name = action.substr(0, split);
    std::string_view argument =
        split == std::string_view::npos ? std::string_view() : action.substr(split + 1);
    // Tests for the colon rather than for an argument, so "drop:" is refused as well.
    auto no_argument = [&] {
        if (split != std::string_view::npos) {
            throw std::invalid_argument(fmt::format("fault action \"{}\" takes no argument", name));
        }
    };
    if (name == "status") {
        rule.action = FaultAction::HttpStatus;
        rule.number = ReadCount(argument, "the HTTP status", 200, 599);
    } else if (name == "error") {
        rule.action = FaultAction::ErrorStatus;
        rule.word = std::string(argument);
        if (!HttpStatusOfErrorWord(rule.word)) {
            throw std::invalid_argument(fmt::format("unknown error status word \"{}\"", argument));
        }
    } else if (name == "empty") {
        no_argument();
        rule.action = FaultAction::EmptyBody;
    } else if (name == "nonjson") {
        no_argument();
        rule.action = FaultAction::NonJsonBody;
    } else if (name == "stall") {
        rule.action = FaultAction::Stall;
        // Zero is allowed here and means that none of the body is sent, whereas a rate must be at
        // least 1.
        rule.number = ReadCount(argument, "the byte count", 0, INT64_MAX);
    } else if (name == "rate") {
        rule.action = FaultAction::RateLimit;
        rule.number = ReadCount(argument, "the bytes per second", 1, INT64_MAX);
    } else if (name == "hold") {
        rule.action = FaultAction::Hold;
        // For "hold:100:500" the argument is "100:500", giving 100 bytes and 500 milliseconds. Any
        // further colon stays in the second part and fails as a number.
        auto separator = argument.find(":");
        if (separator == std::string_view::npos)
            throw std::invalid_argument("hold takes a byte count and milliseconds (hold:N:MS)");
        rule.number = ReadCount(argument.substr(0, separator), "the byte count", 0, INT64_MAX);
        rule.hold_ms = ReadCount(argument.substr(separator + 1), "the milliseconds", 1, 600000);
    } else if (name == "drop") {
        no_argument();
        rule.action = FaultAction::Drop;
    } else {
        throw std::invalid_argument(fmt::format(
            "unknown fault action \"{}\" (status, error, empty, nonjson, stall, rate, hold, drop)",
            name));
    }
    return rule;
}

std::optional<FaultRule> FaultRules::Match(FaultTarget target, std::string_view name) {
    if (rules_.empty())
        return std::nullopt;  // the rules never change in number
    std::string subject(name);
    std::lock_guard lock(mutex_);
    for (auto& rule : rules_) {
        if (rule.target != target || rule.count == 0)
            continue;
        if (::fnmatch(rule.pattern.c_str(), subject.c_str(), 0) != 0)
            continue;
        if (rule.count > 0)
            --rule.count;
        return rule;
    }
    return std::nullopt;
}

bool FaultRules::MayPace(FaultTarget target, std::string_view name) {
    if (rules_.empty())
        return false;
    std::string subject(name);
    std::lock_guard lock(mutex_);
    return std::any_of(rules_.begin(), rules_.end(), [&](const FaultRule& rule) {
        return rule.target == target && rule.count != 0 && rule.KeepsAnswer() &&
               ::fnmatch(rule.pattern.c_str(), subject.c_str(), 0) == 0;
    });
}

}  // namespace orvana::backend
