// Words split on blanks; a double-quoted word may hold blanks and \n. Frame and second counts
// are capped, so no single command can ask for a run without end.
#include "app/script.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

#include "app/pointer_driver.h"

namespace orvana::app {
namespace {

// Longest run a single command may ask for (about 190 days at 60 frames per second).
constexpr double kMaxFrames = 1e9;
// Bounds both a wait and the limit of an until; it is about 115 days.
constexpr double kMaxSeconds = 1e7;

bool ParseNumber(const std::string& word, double& out) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    auto result = std::from_chars(begin, end, out);
    // The whole word must be consumed, so "5s" is refused. from_chars accepts "inf" and "nan",
    // hence the finite check; it takes no leading blank or plus sign.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

// Carriage return is in the set so that lines ending in CR LF parse like plain ones. Text made
// only of these characters gives an empty string.
std::string Trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Joins words from `first` on with single blanks (for free text such as dialog labels).
std::string Rest(const std::vector<std::string>& words, std::size_t first) {
    std::string joined;
    // Words arrive without their quotes, and the blanks between them become one: press Open   door
    // and press "Open door" give the same label, while blanks inside quotes survive.
    for (std::size_t i = first; i < words.size(); ++i) {
        if (i > first)
            joined += ' ';
        joined += words[i];
    }
    return joined;
}

}  // namespace

std::optional<std::array<float, 3>> TiltAcceleration(std::string_view tilt) {
    if (tilt == "landscape")
        return std::array<float, 3>{-1, 0, 0};
    if (tilt == "portrait")
        return std::array<float, 3>{0, -1, 0};
    auto words = SplitWords(tilt);
    if (!words || words->size() != 3)
        return std::nullopt;
    std::array<float, 3> vector{};
    for (std::size_t i = 0; i < 3; ++i) {
        double value = 0;
        // Each component must lie within -100 to 100, which also makes the narrowing to float
        // harmless in range.
        if (!ParseNumber((*words)[i], value) || std::abs(value) > 100)
            return std::nullopt;
        vector[i] = static_cast<float>(value);
    }
    return vector;
}

// Returns no value only for an unclosed quote; blank text gives an empty list. A quote opens a
// quoted word only at the word's start, so a"b keeps its quote as an ordinary character. An empty
// pair of quotes yields an empty word, which still counts as an argument.
std::optional<std::vector<std::string>> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash takes the next character literally, except that \n becomes a line
                // break. This is how a quote gets inside a quoted word. Outside quotes a backslash
                // has no special meaning.
                if (c == '\\' && i < line.size()) {
                    char next = line[i++];
                    word += next == 'n' ? '\n' : next;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed)
                return std::nullopt;
        } else {
            // A word ends only at a blank or tab here, and a quoted word ends at its closing
            // quote, so "a"b without a gap splits into a and b.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

ParsedScript ParseScript(std::string_view source) {
    using Kind = Command::Kind;
    static const std::map<std::string, Kind, std::less<>> simple = {
        {"tap", Kind::Tap},
        {"app-button", Kind::AppButton},
        {"pause", Kind::Pause},
        {"resume", Kind::Resume},
        {"quit", Kind::Quit},
        {"confirm", Kind::Confirm},
        {"video-close", Kind::VideoClose}};

    ParsedScript parsed;
    int line_number = 0;
    std::size_t start = 0;
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view raw = source.substr(start, end - start);
        start = end + 1;
        ++line_number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') {
            if (end == source.size())
                break;
            continue;
        }
        auto fail = [&](const std::string& why) {
            parsed.error = "line " + std::to_string(line_number) + ": " + why + ": " + line;
        };
        auto words_opt = SplitWords(line);
        if (!words_opt) {
            fail("unterminated quote");
            return parsed;
        }
        const auto& words = *words_opt;
        Command command;
        command.line = line_number;
        command.text = line;
        const std::string& verb = words[0];
        auto need = [&](std::size_t count) {
            if (words.size() < count) {
                fail("missing argument");
                return false;
            }
            return true;
        };
        auto number_at = [&](std::size_t index, double& out) {
            if (!ParseNumber(words[index], out)) {
                fail("not a number '" + words[index] + "'");
                return false;
            }
            return true;
        };

        if (auto it = simple.find(verb); it != simple.end()) {
            command.kind = it->second;
        } else if (verb == "open" || verb == "press" || verb == "gaze" || verb == "key" ||
                   verb == "click" || verb == "dump" || verb == "layout" || verb == "screenshot") {
            if (!need(2))
                return parsed;
            command.kind = verb == "open"         ? Kind::Open
                           : verb == "press"      ? Kind::Press
                           : verb == "gaze"       ? Kind::Gaze
                           : verb == "key"        ? Kind::Key
                           : verb == "dump"       ? Kind::Dump
                           : verb == "layout"     ? Kind::Layout
                           : verb == "screenshot" ? Kind::Screenshot
                                                  : Kind::Click;
            command.name = Rest(words, 1);
            if (command.kind == Kind::Gaze && words[1] == "dir" &&
                !PointerDriver::ParseDirection(command.name)) {
                fail("gaze dir needs three numbers, not all zero");
                return parsed;
            }
        } else if (verb == "signin") {
            if (!need(2))
                return parsed;
            command.kind = Kind::SignIn;
            command.name = words[1];
        } else if (verb == "tap-tile" || verb == "keypad") {
            if (!need(2))
                return parsed;
            command.kind = verb == "tap-tile" ? Kind::TapTile : Kind::Keypad;
            command.name = Rest(words, 1);
        } else if (verb == "video-toggle") {
            if (!need(2))
                return parsed;
            command.kind = Kind::VideoToggle;
            command.name = words[1];
        } else if (verb == "window-event") {
            if (!need(2))
                return parsed;
            command.kind = Kind::WindowEvent;
            command.name = words[1];
            const bool move = command.name == "mouse-move";
            if (move && (words.size() != 4 || !number_at(2, command.number) ||
                         !number_at(3, command.within))) {
                fail("window-event mouse-move X Y");
                return parsed;
            }
            if (!move && (words.size() != 2 ||
                          (command.name != "mouse-down" && command.name != "mouse-up"))) {
                fail("window-event mouse-move X Y | mouse-down | mouse-up");
                return parsed;
            }
        } else if (verb == "video-bar") {
            if (!need(3) || !number_at(2, command.number))
                return parsed;
            if (command.number < 0 || command.number > 1) {
                fail("the fraction is between 0 and 1");
                return parsed;
            }
            command.kind = Kind::VideoBar;
            command.name = words[1];
            command.within = 0;  // the press lasts one frame unless held
            if (words.size() == 5 && words[3] == "hold") {
                if (!number_at(4, command.within))
                    return parsed;
                if (command.within < 0 || command.within > 60) {
                    fail("hold out of range");
                    return parsed;
                }
            } else if (words.size() != 3) {
                fail("video-bar TARGET FRACTION [hold SECONDS]");
                return parsed;
            }
        } else if (verb == "quiz") {
            if (!need(2))
                return parsed;
            const std::string& action = words[1];
            if (action != "answer" && action != "next" && action != "prev" && action != "finish") {
                fail("quiz answer, next, prev or finish");
                return parsed;
            }
            if (action == "answer" && !need(3))
                return parsed;
            command.kind = Kind::Quiz;
            command.name = action;
            command.value = Rest(words, 2);
        } else if (verb == "swipe") {
            if (!need(2))
                return parsed;
            if (words[1] != "left" && words[1] != "right") {
                fail("swipe left or right");
                return parsed;
            }
            command.kind = Kind::Swipe;
            command.name = words[1];
            command.value = Rest(words, 2);
        } else if (verb == "tilt") {
            if (!need(2))
                return parsed;
            command.kind = Kind::Tilt;
            command.name = Rest(words, 1);
            if (!TiltAcceleration(command.name)) {
                fail("tilt landscape, portrait or three numbers");
                return parsed;
            }
        } else if (verb == "frames" || verb == "wait") {
            if (!need(2) || !number_at(1, command.number))
                return parsed;
            if (command.number < 0) {
                fail("negative count");
                return parsed;
            }
            command.kind = verb == "frames" ? Kind::Frames : Kind::Wait;
            if (command.kind == Kind::Frames && command.number != std::floor(command.number)) {
                fail("not a whole number of frames");
                return parsed;
            }
            if (command.number > (command.kind == Kind::Frames ? kMaxFrames : kMaxSeconds)) {
                fail("too long");
                return parsed;
            }
        } else if (verb == "until" || verb == "expect" || verb == "expect-not") {
            if (!need(2))
                return parsed;
            command.kind = verb == "until"    ? Kind::Until
                           : verb == "expect" ? Kind::Expect
                                              : Kind::ExpectNot;
            command.name = words[1];
            std::size_t text_end = words.size();
            if (command.kind == Kind::Until && words.size() >= 4 &&
                words[words.size() - 2] == "within") {
                if (!number_at(words.size() - 1, command.within))
                    return parsed;
                if (command.within < 0 || command.within > kMaxSeconds) {
                    fail("limit out of range");
                    return parsed;
                }
                text_end = words.size() - 2;
            }
            std::vector<std::string> text_words(words.begin() + 2, words.begin() + text_end);
            command.value = Rest(text_words, 0);
        } else if (verb == "pref") {
            if (!need(3))
                return parsed;
            const std::string& op = words[1];
            command.name = words[2];
            if (op == "set") {
                if (!need(4))
                    return parsed;
                command.kind = Kind::PrefSet;
                command.value = Rest(words, 3);
            } else if (op == "int" || op == "float") {
                if (!need(4) || !number_at(3, command.number))
                    return parsed;
                command.kind = op == "int" ? Kind::PrefInt : Kind::PrefFloat;
                const bool fits = command.kind == Kind::PrefInt
                                      ? command.number == std::floor(command.number) &&
                                            command.number >= INT32_MIN &&
                                            command.number <= INT32_MAX
                                      : std::abs(command.number) <= FLT_MAX;
                if (!fits) {
                    fail("value out of range");
                    return parsed;
                }
            } else if (op == "delete") {
                command.kind = Kind::PrefDelete;
            } else if (op == "get") {
                command.kind = Kind::PrefGet;
            } else {
                fail("unknown pref operation '" + op + "'");
                return parsed;
            }
        } else {
            fail("unknown command '" + verb + "'");
            return parsed;
        }
        parsed.commands.push_back(std::move(command));
        if (end == source.size())
            break;
    }
    return parsed;
}

}  // namespace orvana::app
