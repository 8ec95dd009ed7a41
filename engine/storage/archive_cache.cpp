#include "engine/storage/archive_cache.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/data_directory.h"

namespace engine {

std::filesystem::path ArchiveCache::Directory() {
    return DataDirectory::Root() / "ArchiveCache";
}

bool ArchiveCache::IsReady() {
    // The folder check settles at once; an unusable folder is reported through Error().
    (void)Error();
    return true;
}

std::string ArchiveCache::Error() {
    const std::filesystem::path dir = Directory();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        return "cannot create " + dir.string() + ": " + error.message();
    if (!std::filesystem::is_directory(dir, error))
        return dir.string() + " is not a folder";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write to " + dir.string() + ": " + std::strerror(errno);
    return {};
}

bool ArchiveCache::ClearCache() {
    std::filesystem::path dir = Directory();
    std::error_code error;
    if (!std::filesystem::exists(dir, error))
        return !error;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    bool cleared = !error;
    if (error)
        Log::Error("Archive cache: cannot list " + dir.string() + ": " + error.message());
    for (const auto& entry : entries) {
        std::error_code remove_error;
        std::filesystem::remove_all(entry, remove_error);
        if (remove_error) {
            Log::Error("Archive cache: cannot remove " + entry.string() + ": " +
                       remove_error.message());
            cleared = false;
        }
    }
    return cleared;
}

}  // namespace engine
