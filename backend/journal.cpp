// Keys keep a fixed order so that a line reads the same from run to run; header names come
// sorted. A line is formatted by the thread that answered; only its number and the write wait
// for the lock.
#include "backend/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>

#include "backend/untrusted_json.h"
#include "backend/utc_time.h"

namespace orvana::backend {
namespace {

std::atomic<std::uint64_t> next_journal_id{1};

// The journal this thread last wrote to, and where its lines wait.
struct HeldCache {
    std::uint64_t journal = 0;
    void* held = nullptr;
};
thread_local HeldCache held_cache;

}  // namespace

Journal::Journal(const std::filesystem::path& file) : id_(next_journal_id.fetch_add(1)) {
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw std::runtime_error(fmt::format("cannot write the journal {}", file.string()));
}

Journal::~Journal() {
    {
        std::lock_guard lock(mutex_);
        for (auto& held : held_)
            WriteHeld(*held);
    }
    ::close(fd_);
}

Journal::Held& Journal::HeldHere() {
    if (held_cache.journal != id_) {
        std::lock_guard lock(mutex_);
        held_.push_back(std::make_unique<Held>());
        held_cache = {id_, held_.back().get()};
    }
    return *static_cast<Held*>(held_cache.held);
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
    nlohmann::ordered_json line = {
        {"time", UtcTimestampNow()}, {"method", entry.method}, {"path", entry.path},
        {"query", entry.query},      {"headers", headers},     {"body", entry.body},
        {"status", entry.status},
    };
    if (!entry.fault.empty())
        line["fault"] = entry.fault;
    std::string text = WriteJson(line);
    text.erase(0, 1);  // the opening brace: the number goes first
    HeldHere().lines.push_back(std::move(text));
}

void Journal::Flush() {
    if (held_cache.journal != id_)
        return;
    Held& held = *static_cast<Held*>(held_cache.held);
    if (held.lines.empty())
        return;
    std::lock_guard lock(mutex_);
    WriteHeld(held);
}

void Journal::WriteHeld(Held& held) {
    std::string text;
    for (const auto& line : held.lines)
        text += fmt::format("{{\"seq\":{},{}\n", ++sequence_, line);
    held.lines.clear();
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // the disk is full or gone; the server goes on without its journal
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace orvana::backend
