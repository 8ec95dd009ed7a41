// Building packed asset archives and their manifest from a source folder, and checking a built
// folder. Each folder of the source that holds files is one catalogue item and becomes one
// archive named by its path in lower case; the manifest archive (named after the platform)
// lists every archive with the MD5 of its bytes. The same sources always give the same bytes.
// A build can add to an archive set already written: the manifest then lists both.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class AssetBundleManifest;
}

namespace orvanapack {

inline constexpr const char* kPlatform = "Android";

struct PackOptions {
    // Keep the archives `out`'s manifest lists already; an item of the source replaces the
    // archive of its name.
    bool add = false;
};

struct PackResult {
    std::vector<std::string> archives;  // names packed, sorted
    std::vector<std::string> listed;    // names the manifest lists, sorted
    std::vector<std::string> errors;    // one line per bad source file
    std::vector<std::string> warnings;  // kept archives whose files are gone
    bool Ok() const { return errors.empty(); }
};

// Checks every source file (models load, images and sounds decode, materials read) and, when
// all are sound, writes the archives and then the manifest under `out`.
PackResult Pack(const std::filesystem::path& source, const std::filesystem::path& out,
                const PackOptions& options = {});

// The manifest of the archive set in `folder` (its archive "Android", read only when it is a
// regular file); none, with `why` set, when it cannot be used.
std::shared_ptr<const engine::AssetBundleManifest> ReadManifest(const std::filesystem::path& folder,
                                                                std::string& why);

// Opens the manifest and every archive it lists under `folder`, compares hashes, loads every
// asset and writes one line per asset to `listing`. The problems found, one per line.
std::vector<std::string> Check(const std::filesystem::path& folder, std::ostream& listing);

}  // namespace orvanapack
