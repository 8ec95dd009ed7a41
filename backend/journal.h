// The request journal that end-to-end tests read: one JSON object per line and per request.
// The thread that answers a request holds its line and writes its lines in one go before its
// answers leave (Flush), so a client that has its answer can read its line, and many answers
// share one write. Lines are numbered in the order they reach the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvana::backend {

struct JournalEntry {
    std::string method;
    std::string path;                                          // as sent, still percent-encoded
    std::string query;                                         // as sent, without "?"
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    int status = 0;        // 0: the connection was dropped without an answer
    std::string fault;     // the fault rule applied, if any
    bool dropped = false;  // written as status 0
};

class Journal {
public:
    // Creates or truncates the file; throws std::runtime_error when it cannot.
    explicit Journal(const std::filesystem::path& file);
    // Writes the lines still held (every thread that wrote has stopped by then).
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Holds the entry's line on the calling thread until its next Flush().
    void Write(const JournalEntry& entry);
    // Writes the lines the calling thread holds.
    void Flush();

private:
    // The lines one thread holds, each without its number.
    struct Held {
        std::vector<std::string> lines;
    };
    Held& HeldHere();
    void WriteHeld(Held& held);  // with mutex_ held

    const std::uint64_t id_;  // tells journals apart in the threads' caches
    std::mutex mutex_;        // the file, the numbering and the list of threads' lines
    int fd_ = -1;
    std::int64_t sequence_ = 0;
    std::vector<std::unique_ptr<Held>> held_;
};

}  // namespace orvana::backend
