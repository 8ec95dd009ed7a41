// The versioned cache of packed asset archives on the device, one folder under the data
// directory. This part knows whether the cache can be used and how to empty it.
#pragma once

#include <filesystem>

namespace engine {

class ArchiveCache {
public:
    // DataDirectory::Root() / "ArchiveCache".
    static std::filesystem::path Directory();
    // True once the cache folder exists (it is created on demand) and can be written.
    static bool IsReady();
    // Removes every cached archive; the folder itself stays. False when something could not be
    // removed (the failure is logged).
    static bool ClearCache();
};

}  // namespace engine
