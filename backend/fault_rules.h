// Faults that tests inject into answers: a rule names a function, a storage path glob or a
// sign-in call, and says how the answer goes wrong. Rule text: "KIND:PATTERN=ACTION[@COUNT]",
// e.g. "function:viewerGetClassroomList=status:503" or "storage:*.mp4=rate:4096@2".
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvana::backend {

enum class FaultTarget { Function, Storage, Auth };

enum class FaultAction {
    HttpStatus,   // status:N    answer HTTP status N with a short text body
    ErrorStatus,  // error:WORD  answer the callable error WORD with its HTTP status
    EmptyBody,    // empty       200 with an empty body
    NonJsonBody,  // nonjson     200 with an HTML body
    Stall,        // stall:N     send N bytes of the real body, then nothing more
    RateLimit,    // rate:N      send the real body at N bytes per second
    Hold,         // hold:N:MS   send N bytes of the real body, hold MS milliseconds, then the rest
    Drop,         // drop        reset the connection without an answer
};

struct FaultRule {
    FaultTarget target = FaultTarget::Function;
    std::string pattern;  // glob; '*' also matches '/'
    FaultAction action = FaultAction::HttpStatus;
    std::int64_t number = 0;   // status, byte count or bytes per second
    std::int64_t hold_ms = 0;  // hold: how long the body stops
    std::string word;          // error status word
    std::int64_t count = -1;   // matches left; -1: every match
    std::string text;          // the rule as written

    // Parses one rule; throws std::invalid_argument with the reason.
    static FaultRule Parse(std::string_view text);
    // Whether the real answer is still produced (and then delivered slowly or cut short).
    bool KeepsAnswer() const {
        return action == FaultAction::Stall || action == FaultAction::RateLimit ||
               action == FaultAction::Hold;
    }
};

class FaultRules {
public:
    FaultRules() = default;
    explicit FaultRules(std::vector<FaultRule> rules) : rules_(std::move(rules)) {}

    bool Empty() const { return rules_.empty(); }
    // Whether any rule paces the real answer (stall, rate, hold).
    bool AnyPacing() const {
        return std::any_of(rules_.begin(), rules_.end(),
                           [](const FaultRule& rule) { return rule.KeepsAnswer(); });
    }

    // The first rule, in the order given, that matches and has matches left; uses one of them.
    std::optional<FaultRule> Match(FaultTarget target, std::string_view name);
    // Whether a rule that paces the real answer (stall, rate, hold) may match name; uses none.
    bool MayPace(FaultTarget target, std::string_view name);

private:
    std::mutex mutex_;
    std::vector<FaultRule> rules_;
};

}  // namespace orvana::backend
