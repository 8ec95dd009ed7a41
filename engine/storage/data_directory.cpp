/*
 * Derives each path from one root folder, held in a function-local static behind RootStorage(). An
 * empty root is filled from the program name and the environment at its next use and then stays
 * fixed. A name set after that changes nothing until Configure() is given an empty path.
 */
#include "engine/storage/data_directory.h"

#include <cstdlib>
#include <system_error>

#include "engine/storage/file_io.h"

namespace engine {
namespace {

std::string& ApplicationName() {
    static std::string name;
    return name;
}

std::string ProgramName() {
    if (!ApplicationName().empty())
        return ApplicationName();
    // The link leads to the running executable; a failed read sets the error code instead of
    // throwing, and a fixed name is used.
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error || exe.filename().empty() ? std::string("application") : exe.filename().string();
}

std::filesystem::path DefaultRoot() {
    const std::string name = ProgramName();
    // A variable set to nothing counts as unset, since an empty base would make the root relative
    // to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / name;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / name;
    }
    return std::filesystem::temp_directory_path() / name;
}

// Empty until configured or first used; then the default root.
std::filesystem::path& RootStorage() {
    static std::filesystem::path root;
    if (root.empty())
        root = DefaultRoot();
    return root;
}

// Creation errors are not reported here; Prepare() reports them.
std::string Ensure(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return dir.string();
}

}  // namespace

void DataDirectory::SetApplicationName(std::string name) {
    ApplicationName() = std::move(name);
}

void DataDirectory::Configure(const std::filesystem::path& root) {
    RootStorage() = root;
}

const std::filesystem::path& DataDirectory::Root() {
    return RootStorage();
}

std::string DataDirectory::Prepare() {
    for (const std::filesystem::path& dir :
         {RootStorage(), RootStorage() / "persistent", RootStorage() / "cache"}) {
        if (std::string error = PrepareWritableFolder(dir); !error.empty())
            return error;
    }
    return {};
}

std::string DataDirectory::PersistentDataPath() {
    return Ensure(RootStorage() / "persistent");
}

std::string DataDirectory::TemporaryCachePath() {
    return Ensure(RootStorage() / "cache");
}

}  // namespace engine
