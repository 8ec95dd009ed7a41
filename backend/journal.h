// The request journal that end-to-end tests read: one JSON object per line and per request, in
// the order the answers were decided, each written and flushed before its answer is sent.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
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
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    void Write(const JournalEntry& entry);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::int64_t sequence_ = 0;
};

}  // namespace orvana::backend
