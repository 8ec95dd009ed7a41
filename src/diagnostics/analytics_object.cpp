// Sends through the engine's analytics sink and keeps the readable local copy of every event.
#include "src/diagnostics/analytics_object.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <variant>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/storage/data_directory.h"
#include "src/logging/redaction.h"
#include "src/records/json_serializable.h"

namespace orvana {
namespace {

// Sends events to the engine's analytics sink and appends each one as a JSON line to a local file.
// The static Send() overloads look up the most recently constructed component and pass the event
// to its SendEvent(), or drop it with a log line when there is none. A text value is redacted
// once, before both uses, so the sink and the file get the same value.
Json ValueTree(const engine::AnalyticsValue& value) {
    return std::visit([](const auto& v) { return Json(v); }, value);
}

// Appends one line; the copy starts afresh once it has grown past its cap, like the log file.
void AppendCopy(const Json& line) {
    const std::string path = AnalyticsObject::CopyFilePath();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // On the first run the file is missing, error is set and nothing is removed. The cap is tested
    // before writing, so a file of 2999990 bytes still takes a line that carries it past 3000000
    // and is deleted at the next event.
    if (!error && size > static_cast<std::uintmax_t>(AnalyticsObject::kMaxCopyBytes))
        std::filesystem::remove(path, error);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << DumpJsonText(line) << '\n';
}

}  // namespace

AnalyticsObject::AnalyticsObject() {
    // The newest component replaces an earlier one as the target of Send().
    instance_ = this;
}

void AnalyticsObject::SendEvent(std::string_view messageCategory, std::string_view messageName,
                                const engine::AnalyticsValue& value) {
    // Reply texts may carry a credential; none reaches the analytics service or its copy.
    engine::AnalyticsValue obj = value;
    // Only the text alternative is rewritten; numbers pass unchanged.
    if (const auto* text = std::get_if<std::string>(&value))
        obj = Redact(*text);
    engine::Services::Analytics().LogEvent(messageCategory, {{std::string(messageName), obj}});
    Json line = Json::object();
    line["category"] = messageCategory;
    line["name"] = messageName;
    line["value"] = ValueTree(obj);
    AppendCopy(line);
}

void AnalyticsObject::SendEvent(std::string_view message) {
    engine::Services::Analytics().LogEvent(message, {});
    Json line = Json::object();
    line["category"] = message;
    // Explicit nulls give each line the same three keys, with or without a parameter.
    line["name"] = nullptr;
    line["value"] = nullptr;
    AppendCopy(line);
}

void AnalyticsObject::Send(std::string_view messageCategory, std::string_view messageName,
                           const engine::AnalyticsValue& obj) {
    if (AnalyticsObject* analytics = Instance()) {
        analytics->SendEvent(messageCategory, messageName, obj);
        return;
    }
    engine::Log::Info("No analytics on this screen; event \"" + std::string(messageCategory) +
                      "\" dropped");
}

void AnalyticsObject::Send(std::string_view message) {
    if (AnalyticsObject* analytics = Instance()) {
        analytics->SendEvent(message);
        return;
    }
    engine::Log::Info("No analytics on this screen; event \"" + std::string(message) +
                      "\" dropped");
}

std::string AnalyticsObject::CopyFilePath() {
    return engine::DataDirectory::PersistentDataPath() + "/analytics.jsonl";
}

}  // namespace orvana
