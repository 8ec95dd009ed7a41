#include "engine/storage/data_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

std::filesystem::path DefaultRoot() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "orvana-viewer";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "orvana-viewer";
    }
    return std::filesystem::temp_directory_path() / "orvana-viewer";
}

std::filesystem::path& RootStorage() {
    static std::filesystem::path root = DefaultRoot();
    return root;
}

std::string Ensure(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return dir.string();
}

}  // namespace

void DataDirectory::Configure(const std::filesystem::path& root) {
    RootStorage() = root;
}

const std::filesystem::path& DataDirectory::Root() {
    return RootStorage();
}

std::string DataDirectory::Prepare() {
    for (const std::filesystem::path& dir :
         {RootStorage(), RootStorage() / "persistent", RootStorage() / "cache"}) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error)
            return "cannot create " + dir.string() + ": " + error.message();
        if (!std::filesystem::is_directory(dir, error))
            return dir.string() + " is not a folder";
        if (::access(dir.c_str(), W_OK | X_OK) != 0)
            return "cannot write to " + dir.string() + ": " + std::strerror(errno);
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
