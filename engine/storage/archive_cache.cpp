/*
 * Finds the archive cache under the data root, checks that its folder is usable and empties it. No
 * state is kept: each call works out the path again, so a changed root applies at once. IsReady()
 * and Error() create a missing folder, while ClearCache() leaves it missing.
 */
#include "engine/storage/archive_cache.h"

#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"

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
    return PrepareWritableFolder(Directory());
}

bool ArchiveCache::ClearCache() {
    std::filesystem::path dir = Directory();
    std::error_code error;
    // A missing folder counts as cleared; a failed lookup does not.
    if (!std::filesystem::exists(dir, error))
        return !error;
    // The entries are listed before the first removal, so the iterator does not walk a folder that
    // is changing.
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    bool cleared = !error;
    if (error)
        Log::Error("Archive cache: cannot list " + dir.string() + ": " + error.message());
    // One failed removal does not stop the others.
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
