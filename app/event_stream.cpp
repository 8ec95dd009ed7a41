// Each line starts with `t` (rounded to the millisecond) and the frame, then the event's own keys;
// bytes that are not UTF-8 are replaced, so one bad text never breaks the stream.
#include "app/event_stream.h"

#include <cmath>

#include "src/logging/redaction.h"

namespace orvana::app {
namespace {

// Credentials never reach the stream: every text of an event is redacted where it stands.
void RedactTexts(nlohmann::ordered_json& value) {
    // Assigning to `value` replaces the text inside the event itself, since the recursion below
    // passes references.
    if (value.is_string()) {
        value = Redact(value.get_ref<const std::string&>());
        return;
    }
    // Objects and arrays are followed to any depth. Only values are redacted: keys, numbers,
    // booleans and nulls stay as they are.
    if (value.is_structured()) {
        for (auto& item : value)
            RedactTexts(item);
    }
}

}  // namespace

void EventStream::Emit(nlohmann::ordered_json event) {
    // This must come first, because the stored line, the transcript and the output are all made
    // from `event`. It was taken by value, so the caller's copy is not changed.
    RedactTexts(event);
    nlohmann::ordered_json line;
    double t = seconds_ ? seconds_() : 0;
    // For example 1.23456 becomes 1234.56, then 1235, then 1.235. Without a clock function the
    // time is 0.
    line["t"] = std::round(t * 1000.0) / 1000.0;
    line["frame"] = frame_ ? frame_() : 0;
    // An event with its own `t` or `frame` would overwrite the value set above, though the key
    // keeps its place at the front.
    for (auto& [key, value] : event.items())
        line[key] = value;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // `types_` and `lines_` grow together, so one index means the same event in both; Find()
    // depends on this. An event without a type is stored under an empty one.
    types_.push_back(line.value("type", ""));
    lines_.push_back(text);
    // The transcript is written even when there is no output stream.
    if (transcript_)
        WriteTranscript(transcript_, line);
    if (!out_)
        return;
    if (format_ == Format::JsonLines) {
        std::fputs(text.c_str(), out_);
        std::fputc('\n', out_);
        // Flushing after each line lets a program reading the stream react while the run goes on.
        std::fflush(out_);
    } else {
        WriteTranscript(out_, line);
    }
}

long long EventStream::Find(std::string_view type, std::string_view text, std::size_t from) const {
    for (std::size_t i = from; i < lines_.size(); ++i) {
        if (types_[i] != type)
            continue;
        // The search covers the serialized line, so it can match keys as well as values, and a
        // quote in a value appears there as \". To look for the next match, pass the returned
        // index plus one.
        if (text.empty() || lines_[i].find(text) != std::string::npos) {
            return static_cast<long long>(i);
        }
    }
    return -1;
}

void EventStream::Note(const std::string& text) {
    if (!out_)
        return;
    // A note is not stored, so Find() does not see it.
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void EventStream::WriteTranscript(std::FILE* out, const nlohmann::ordered_json& event) {
    const std::string type = event.value("type", "");
    auto str = [&](const char* key) {
        auto it = event.find(key);
        if (it == event.end())
            return std::string();
        // Strings are shown without quotes and other values as JSON, so a status of 200 prints as
        // 200 and a list of buttons as an array. A missing key gives an empty text.
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.3f] ", event.value("t", 0.0));
    std::string line;
    if (type == "screen") {
        line = "screen  " + str("name");
    } else if (type == "request") {
        line = "request " + str("method") + " " + str("url") + " -> " + str("status") + " " +
               str("result") + ", " + str("bytes") + " bytes";
    } else if (type == "progress") {
        line = "loading " + str("inner") + " (" + str("outer") + ") " + str("info");
    } else if (type == "dialog") {
        line = "dialog  \"" + str("message") + "\" " + str("buttons");
    } else if (type == "dialog-press") {
        line = "pressed \"" + str("label") + "\"";
    } else if (type == "load-finished") {
        line = "loaded in " + str("duration_ms") + " ms";
    } else if (type == "layout") {
        // The event is const, so a missing key cannot be added here: a layout event must carry
        // `problems`, a list of texts.
        const auto& problems = event["problems"];
        line = "layout  " + str("file") + ": " +
               (problems.empty() ? std::string("no faults")
                                 : std::to_string(problems.size()) + " faults");
        // The indent is as wide as the time stamp, so each problem lines up under the text of the
        // first line.
        for (const auto& problem : problems)
            line += "\n           " + problem.get<std::string>();
    } else if (type == "log" || type == "frame") {
        return;  // the log file's lines are in the JSON stream only
    } else {
        // The rest is printed from a copy without the keys that are shown already (`t`, `type`) or
        // left out of the transcript (`frame`).
        nlohmann::ordered_json rest = event;
        rest.erase("t");
        rest.erase("frame");
        rest.erase("type");
        line = type + " " + rest.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::fputs((stamp + line + "\n").c_str(), out);
    std::fflush(out);
}

}  // namespace orvana::app
