// The versioned cache of packed asset archives on the device, one folder under the data
// directory. This part knows whether the cache can be used and how to empty it.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class ArchiveCache {
public:
    // DataDirectory::Root() / "ArchiveCache".
    static std::filesystem::path Directory();
    // True once the cache has settled: its folder exists (it is created on demand) and can be
    // written, or it cannot be made usable. In the second case Error() says why, and every
    // request to the cache fails with that error.
    static bool IsReady();
    // Why the cache folder cannot be used; empty while it can.
    static std::string Error();
    // Removes every cached archive; the folder itself stays. False when something could not be
    // removed (the failure is logged).
    static bool ClearCache();
};

}  // namespace engine
