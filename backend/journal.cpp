// Keys keep a fixed order so that a line reads the same from run to run; header names come
// sorted.
#include "backend/journal.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <map>
#include <stdexcept>
#include <string>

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
    // Merged in a sorted map and then handed over whole: a head of many thousand headers must
    // not cost a search of the growing object per header.
    std::map<std::string, std::string> merged;
    for (const auto& [name, value] : entry.headers) {
        auto [slot, inserted] = merged.try_emplace(name, value);
        if (!inserted) {
            slot->second += ", ";
            slot->second += value;
        }
    }
    nlohmann::ordered_json headers = merged;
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
