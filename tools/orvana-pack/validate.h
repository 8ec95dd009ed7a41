// orvana-pack validate: the lesson checks over a content folder, with the packed archives the
// lessons' objects, music and skies come from looked up through the viewer's own archive reader.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "tools/lesson_check/lesson_check.h"

namespace orvanapack {

// The archive set of a folder (the one the manifest "Android" sits in), opened as the viewer
// opens it: archives named by the manifest, assets by kind and name.
std::unique_ptr<orvana::lesson_check::ArchiveShelf> OpenArchiveShelf(
    const std::filesystem::path& folder);

struct ValidateOptions {
    std::string scene;               // AUTHOR/NAME, or empty for every lesson
    std::filesystem::path archives;  // empty: DATA/storage/orvana-lab/AssetBundles/v1/Android
    bool strict = false;             // warnings fail too
};

// Writes one line per problem and a summary; returns the exit status: 0 clean (or warnings
// only), 1 warnings only with `strict`, 2 errors.
int Validate(const std::filesystem::path& data, const ValidateOptions& options, std::ostream& out);

}  // namespace orvanapack
