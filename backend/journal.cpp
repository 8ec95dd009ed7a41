// Keys keep a fixed order so that a line reads the same from run to run.
#include "backend/journal.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <stdexcept>

#include "backend/untrusted_json.h"
#include "backend/utc_time.h"

namespace orvana::backend {

Journal::Journal(const std::filesystem::path& file) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_)
        throw std::runtime_error(fmt::format("cannot write the journal {}", file.string()));
}

Journal::~Journal() {
    std::fclose(file_);
}

void Journal::Write(const JournalEntry& entry) {
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    for (const auto& [name, value] : entry.headers) {
        auto& slot = headers[name];
        slot = slot.is_null() ? value : slot.get<std::string>() + ", " + value;
    }
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json line = {
        {"seq", ++sequence_}, {"time", UtcTimestampNow()}, {"method", entry.method},
        {"path", entry.path}, {"query", entry.query},      {"headers", headers},
        {"body", entry.body}, {"status", entry.status},
    };
    if (!entry.fault.empty())
        line["fault"] = entry.fault;
    std::string text = WriteJson(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

}  // namespace orvana::backend
