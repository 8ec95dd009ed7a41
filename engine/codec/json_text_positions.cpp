// The scan behind the positions: a small tokenizer over the text that records where each value
// starts, bounded by the depth it keeps open.
#include "engine/codec/json_text_positions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/codec/utf8.h"

namespace engine {
namespace {

// Walks JSON text once, without building a tree, and reports where its values sit. Scanner moves
// one byte position through a small state machine, keeping a stack of open containers and the path
// to the current value, and shows a container to the visitor before its contents. The lookups by
// pointer, by offset and for overflowing numbers all run ScanJsonValues with their own visitor or
// stop offset. DescribeJsonPlace joins such a path with a line and column, which PositionAt counts
// in a separate pass from the start of the text.
bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decides whether Display may write a key bare. An empty key must be quoted or it would vanish
// from the output. The lambda takes unsigned char so that UTF-8 bytes compare as 0x80 and above.
bool IsPlainWord(std::string_view key) {
    if (key.empty())
        return false;
    return std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c >= 0x80;
    });
}

// The scan over the text: one position, the open containers, the path to the current value.
class Scanner {
public:
    // The visitor is kept by reference, so it must outlive the scan.
    Scanner(std::string_view text, std::size_t max_depth, const JsonValueVisitor& visit,
            std::size_t stop_at)
        : text_(text), max_depth_(max_depth), visit_(visit), stop_at_(stop_at) {}

    // For {"a":[1]} the steps are Value, Opened, Member (pushes a), Value, Opened, Element (pushes
    // 0), Value, After (pops 0, closes the array), After (pops a, closes the object), and After
    // with nothing open, which ends the scan.
    JsonScanResult Run() {
        // JSON readers pass over a UTF-8 byte order mark before the root value.
        if (text_.starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
        Step step = Step::Value;
        std::size_t key_offset = JsonValuePlace::kNone;
        while (true) {
            SkipWhitespace();
            // An element's index goes on the path first, so that a stop there names it.
            if (step != Step::Element && AtStop())
                return Finish(End::Stopped);
            switch (step) {
                case Step::Value:
                    if (const auto end = Value(key_offset, step))
                        return Finish(*end);
                    break;
                case Step::Opened: {
                    // An empty container closes here without a path pop, because no key or index
                    // has been pushed for it.
                    const char close = open_.back().is_object ? '}' : ']';
                    if (pos_ < text_.size() && text_[pos_] == close) {
                        ++pos_;
                        open_.pop_back();
                        step = Step::After;
                    } else {
                        // Only a fresh container may close in the Opened step. After a comma the
                        // scan goes straight to Member or Element, so the closing bracket in [1,]
                        // is met where a value is due and is malformed.
                        step = open_.back().is_object ? Step::Member : Step::Element;
                    }
                    break;
                }
                case Step::Member: {
                    // Taken before the key is read, so it marks the opening quote.
                    key_offset = pos_;
                    std::string key;
                    if (!ReadString(key))
                        return Finish(End::Malformed);
                    SkipWhitespace();
                    if (pos_ >= text_.size() || text_[pos_] != ':')
                        return Finish(End::Malformed);
                    ++pos_;
                    // Pushed only once the colon is seen; a member broken before that is reported
                    // with the path of its object.
                    path_.PushKey(key);
                    step = Step::Value;
                    break;
                }
                case Step::Element:
                    // The count of elements already passed is the zero-based index of this one. In
                    // [10,20] with a stop at offset 4, index 1 is pushed first and the scan then
                    // stops with the path [1].
                    path_.PushIndex(open_.back().count);
                    key_offset = JsonValuePlace::kNone;
                    step = Step::Value;
                    break;
                case Step::After:
                    // The scan ends with the root value and does not look at text after it.
                    if (open_.empty())
                        return Finish(End::Done);
                    if (const auto end = AfterValue(step))
                        return Finish(*end);
                    break;
            }
        }
    }

private:
    using End = JsonScanResult::End;

    // What the scan expects next.
    enum class Step { Value, Opened, Member, Element, After };

    struct Container {
        bool is_object;
        std::size_t count;
    };

    JsonScanResult Finish(End end) const { return {end, pos_, path_}; }

    void SkipWhitespace() {
        while (pos_ < text_.size() && IsWhitespace(text_[pos_]))
            ++pos_;
    }

    // The default kNone is the largest size_t, which pos_ cannot reach, so such a scan runs on to
    // its own end.
    bool AtStop() const { return pos_ >= stop_at_; }

    // One value at pos_, whose key (in an object) started at key_offset; a container is opened.
    // Sets the next step, or returns how the scan ends.
    std::optional<End> Value(std::size_t key_offset, Step& next) {
        if (pos_ >= text_.size())
            return End::Malformed;
        const std::size_t start = pos_;
        const char c = text_[pos_];
        std::string_view raw;
        if (c == '{' || c == '[') {
            // open_ holds the enclosing containers only: with a limit of 1 the root container
            // passes (0 open) and one inside it is refused (1 open). pos_ still points at the
            // refused bracket.
            if (open_.size() >= max_depth_)
                return End::TooDeep;
        } else if (c == '"') {
            if (!SkipString())
                return End::Malformed;
            raw = text_.substr(start, pos_ - start);
        } else if (c == '}' || c == ']' || c == ',' || c == ':') {
            return End::Malformed;
        } else {
            // A number or literal runs to the next delimiter and its spelling is not checked. It
            // holds at least one character, since whitespace and delimiters were ruled out above.
            while (pos_ < text_.size() && !IsWhitespace(text_[pos_]) && text_[pos_] != ',' &&
                   text_[pos_] != ']' && text_[pos_] != '}' && text_[pos_] != ':')
                ++pos_;
            raw = text_.substr(start, pos_ - start);
        }
        // The depth is read before this container is pushed, so the root gets 0. A string or
        // number has already been passed here, hence the reset of pos_ to its start when the
        // visitor stops.
        if (visit_ && !visit_(path_, {key_offset, start, open_.size(), raw})) {
            pos_ = start;
            return End::Stopped;
        }
        if (c == '{' || c == '[') {
            ++pos_;
            open_.push_back({c == '{', 0});
            next = Step::Opened;
        } else {
            next = Step::After;
        }
        return std::nullopt;
    }

    // After a member or element of the innermost container: the next one or the end.
    std::optional<End> AfterValue(Step& next) {
        if (pos_ >= text_.size())
            return End::Malformed;
        Container& container = open_.back();
        const char c = text_[pos_];
        if (c == ',') {
            ++pos_;
            // Undoes the one push made by Member or Element, so that the next key or index
            // replaces this one instead of nesting under it.
            path_.Pop();
            ++container.count;
            next = container.is_object ? Step::Member : Step::Element;
            return std::nullopt;
        }
        if (c == (container.is_object ? '}' : ']')) {
            ++pos_;
            path_.Pop();
            open_.pop_back();
            next = Step::After;
            return std::nullopt;
        }
        // The value stays on the path: the text is broken right after it.
        return End::Malformed;
    }

    bool SkipString() {
        ++pos_;  // the opening quote
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            if (c == '\\' && pos_ < text_.size())
                ++pos_;  // the escaped character (a backslash at the end leaves the scan there)
        }
        return false;
    }

    // Gives the value of four hex digits, or -1 if fewer remain or one is not hex. For 00e9 the
    // value goes 0, 0, 14, 233.
    int HexDigits(std::size_t at) const {
        if (at + 4 > text_.size())
            return -1;
        int value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            const char c = text_[i];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    // A string at pos_, decoded into out.
    bool ReadString(std::string& out) {
        if (pos_ >= text_.size() || text_[pos_] != '"')
            return false;
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                return false;
            const char escaped = text_[pos_++];
            switch (escaped) {
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    int code = HexDigits(pos_);
                    if (code < 0)
                        return false;
                    pos_ += 4;
                    std::uint32_t point = static_cast<std::uint32_t>(code);
                    if (point >= 0xD800 && point <= 0xDBFF && pos_ + 1 < text_.size() &&
                        text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
                        const int low = HexDigits(pos_ + 2);
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            point = 0x10000 + ((point - 0xD800) << 10) +
                                    (static_cast<std::uint32_t>(low) - 0xDC00);
                            pos_ += 6;
                        }
                    }
                    AppendUtf8(out, static_cast<char32_t>(point));
                    break;
                }
                // The quote, backslash and slash stand for themselves, and so does any other
                // character not listed above.
                default:
                    out += escaped;
                    break;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t max_depth_;
    const JsonValueVisitor& visit_;
    std::size_t stop_at_;
    std::size_t pos_ = 0;
    std::vector<Container> open_;
    // Holds one step for each open container whose member or element is being read; pushes and
    // pops must stay paired with the steps in Run.
    JsonPath path_;
};

}  // namespace

TextPosition PositionAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    TextPosition position{1, 1};
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++position.line;
            position.column = 1;
        } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to their character
            ++position.column;
        }
    }
    return position;
}

std::string DescribePosition(const TextPosition& position) {
    return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

JsonPath JsonPath::Key(std::string_view key) const {
    JsonPath path = *this;
    path.PushKey(key);
    return path;
}

JsonPath JsonPath::Index(std::size_t index) const {
    JsonPath path = *this;
    path.PushIndex(index);
    return path;
}

void JsonPath::PushKey(std::string_view key) {
    steps_.push_back({std::string(key), 0, false});
}

void JsonPath::PushIndex(std::size_t index) {
    // The flag keeps index 0 and the key "0" unequal as paths, though Pointer writes both as /0.
    steps_.push_back({{}, index, true});
}

void JsonPath::Pop() {
    if (!steps_.empty())
        steps_.pop_back();
}

std::string JsonPath::Pointer() const {
    std::string out;
    for (const Step& step : steps_) {
        out += '/';
        if (step.is_index) {
            out += std::to_string(step.index);
            continue;
        }
        // Escaping in one pass keeps the tilde of an added ~1 from being escaped again: the key
        // a/b becomes a~1b.
        for (char c : step.key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
    }
    return out;
}

std::string JsonPath::Display() const {
    constexpr std::size_t kKept = 4;  // steps kept at each end of a deep path
    std::string out;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        // Only paths of more than 12 steps are shortened. With 13 steps, i jumps from 4 to 8 and
        // the loop's increment makes it 9, so steps 0 to 3 and 9 to 12 are shown.
        if (steps_.size() > 3 * kKept && i == kKept) {
            out += "...";
            i = steps_.size() - kKept - 1;
            continue;
        }
        const Step& step = steps_[i];
        if (step.is_index) {
            out += "[" + std::to_string(step.index) + "]";
        } else if (IsPlainWord(step.key)) {
            if (!out.empty())
                out += '.';
            out += step.key;
        } else {
            std::string quoted;
            for (char c : step.key) {
                if (c == '"' || c == '\\')
                    quoted += '\\';
                quoted += c;
            }
            out += "[\"" + quoted + "\"]";
        }
    }
    return out;
}

JsonScanResult ScanJsonValues(std::string_view text, std::size_t max_depth,
                              const JsonValueVisitor& visit, std::size_t stop_at) {
    return Scanner(text, max_depth, visit, stop_at).Run();
}

// Compares pointers as text, so they must be escaped the way Pointer writes them. A scan that ends
// early still returns what it had found. The raw views in the result point into the text and must
// not outlive it.
std::map<std::string, JsonValuePlace> LocateJsonValues(std::string_view text,
                                                       const std::set<std::string>& pointers,
                                                       std::size_t max_depth) {
    std::map<std::string, JsonValuePlace> found;
    if (pointers.empty())
        return found;
    ScanJsonValues(text, max_depth, [&](const JsonPath& path, const JsonValuePlace& place) {
        std::string pointer = path.Pointer();
        if (pointers.count(pointer))
            found[pointer] = place;
        return true;
    });
    return found;
}

// Runs without a visitor and lets the offset stop the scan. Text that breaks before the offset
// gives the path where it broke.
JsonPath JsonPathAt(std::string_view text, std::size_t offset, std::size_t max_depth) {
    return ScanJsonValues(text, max_depth, {}, offset).path;
}

std::string DescribeJsonPlace(std::string_view text, std::size_t offset, std::size_t max_depth) {
    std::string place = DescribePosition(PositionAt(text, offset));
    if (const std::string path = JsonPathAt(text, offset, max_depth).Display(); !path.empty())
        place += ", at " + path;
    return place;
}

std::size_t FindOverflowingJsonNumber(std::string_view text, std::size_t max_depth) {
    std::size_t found = JsonValuePlace::kNone;
    ScanJsonValues(text, max_depth, [&](const JsonPath&, const JsonValuePlace& place) {
        const std::string_view raw = place.raw;
        // Strings start with a quote and containers have empty raw text, so what passes this test
        // starts like a number.
        if (raw.empty() || !(raw[0] == '-' || (raw[0] >= '0' && raw[0] <= '9')))
            return true;
        // strtod needs a terminated string, hence the copy. 1e400 becomes infinite and is
        // reported, while 1e-400 only underflows and passes.
        if (std::isfinite(std::strtod(std::string(raw).c_str(), nullptr)))
            return true;
        found = place.value_offset;
        return false;
    });
    return found;
}

// The tag has to go first, since the second test looks for "parse error" at the very start. A
// message with neither prefix comes back unchanged.
std::string JsonParserWords(std::string_view message) {
    if (message.starts_with("[json.exception.")) {
        if (const auto end = message.find("] "); end != std::string_view::npos)
            message.remove_prefix(end + 2);
    }
    if (message.starts_with("parse error")) {
        if (const auto colon = message.find(": "); colon != std::string_view::npos)
            message.remove_prefix(colon + 2);
    }
    return std::string(message);
}

}  // namespace engine
