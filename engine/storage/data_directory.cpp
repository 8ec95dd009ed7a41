#include "engine/storage/data_directory.h"

#include <cstdlib>
#include <system_error>

#include "engine/storage/file_io.h"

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
