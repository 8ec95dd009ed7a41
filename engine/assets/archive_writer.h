// Writes packed asset archives with stable bytes: entries sorted by name, one fixed timestamp,
// images and sound stored as they are (already compressed), everything else deflated. The same
// entries always give the same file, so the archive's hash names its content.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ArchiveWriter {
public:
    // 2020-01-01 00:00:00 UTC, written as every entry's modification time.
    static constexpr long kFixedTime = 1577836800;

    void Add(std::string entry_name, std::string bytes);
    // Writes the archive through a temporary file renamed into place; false with `error` set.
    bool Write(const std::filesystem::path& path, std::string* error = nullptr) const;
    // The archive's bytes.
    std::string Bytes() const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace engine
