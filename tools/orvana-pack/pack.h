// Building packed asset archives and their manifest from a source folder, and checking a built
// folder. Each folder of the source that holds files is one catalogue item and becomes one
// archive named by its path in lower case; the manifest archive (named after the platform)
// lists every archive with the MD5 of its bytes. The same sources always give the same bytes.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace orvanapack {

inline constexpr const char* kPlatform = "Android";

struct PackResult {
    std::vector<std::string> archives;  // names, sorted
    std::vector<std::string> errors;    // one line per bad source file
    bool Ok() const { return errors.empty(); }
};

// Checks every source file (models load, images and sounds decode, materials read) and, when
// all are sound, writes the archives and the manifest under `out`.
PackResult Pack(const std::filesystem::path& source, const std::filesystem::path& out);

// Opens the manifest and every archive it lists under `folder`, compares hashes, loads every
// asset and writes one line per asset to `listing`. The problems found, one per line.
std::vector<std::string> Check(const std::filesystem::path& folder, std::ostream& listing);

}  // namespace orvanapack
