// The driver's event stream: one JSON object a line with the simulated time `t` and the frame
// number, kept in memory for `expect` and `until`, and written either as JSON lines or as a
// readable transcript.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvana::app {

class EventStream {
public:
    enum class Format { JsonLines, Transcript };

    // Writes to `out` (not owned; null writes nothing) in the given format.
    EventStream(std::FILE* out, Format format) : out_(out), format_(format) {}

    // Also writes a readable transcript to `transcript` (not owned), next to JSON lines.
    void AddTranscript(std::FILE* transcript) { transcript_ = transcript; }

    // Supplies `t` (simulated seconds) and `frame` for every event.
    void SetTimeSource(std::function<double()> seconds, std::function<long long()> frame) {
        seconds_ = std::move(seconds);
        frame_ = std::move(frame);
    }

    // Adds `t` and `frame`, records the line and writes it out, its texts redacted (Redact).
    void Emit(nlohmann::ordered_json event);

    // Index of the first event at or after `from` of `type` whose JSON line contains `text`, or
    // -1.
    long long Find(std::string_view type, std::string_view text, std::size_t from = 0) const;
    std::size_t Count() const { return lines_.size(); }
    const std::vector<std::string>& Lines() const { return lines_; }

    // A line of the transcript that is not an event (summaries, failures).
    void Note(const std::string& text);

private:
    void WriteTranscript(std::FILE* out, const nlohmann::ordered_json& event);

    std::FILE* out_;
    Format format_;
    std::FILE* transcript_ = nullptr;
    std::function<double()> seconds_;
    std::function<long long()> frame_;
    std::vector<std::string> types_;
    std::vector<std::string> lines_;
};

}  // namespace orvana::app
