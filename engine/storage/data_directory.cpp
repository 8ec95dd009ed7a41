// Base folders follow the XDG variables (absolute paths only), else the usual folders under HOME,
// else the temporary folder; a configured root replaces them all.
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

// The base folder named by an XDG variable (only an absolute path counts), else HOME's fallback,
// else the temporary folder.
std::filesystem::path BaseFolder(const char* variable, const char* under_home) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / under_home;
    return std::filesystem::temp_directory_path();
}

// Empty while no root is configured.
std::filesystem::path& ConfiguredRoot() {
    static std::filesystem::path root;
    return root;
}

std::filesystem::path DefaultFolder(const char* variable, const char* under_home) {
    return ConfiguredRoot().empty() ? BaseFolder(variable, under_home) / ProgramName()
                                    : ConfiguredRoot();
}

// The data folder: the configured root, else the default (kept once first used).
std::filesystem::path& RootStorage() {
    static std::filesystem::path root;
    if (root.empty())
        root = DefaultFolder("XDG_DATA_HOME", ".local/share");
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
    ConfiguredRoot() = root;
    RootStorage() = root.empty() ? DefaultFolder("XDG_DATA_HOME", ".local/share") : root;
}

const std::filesystem::path& DataDirectory::Root() {
    return RootStorage();
}

std::filesystem::path DataDirectory::CacheRoot() {
    return DefaultFolder("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path DataDirectory::StateRoot() {
    return DefaultFolder("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path DataDirectory::ConfigRoot() {
    return DefaultFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataDirectory::Prepare() {
    for (const std::filesystem::path& dir :
         {RootStorage(), RootStorage() / "persistent", CacheRoot(), CacheRoot() / "cache"}) {
        if (std::string error = PrepareWritableFolder(dir); !error.empty())
            return error;
    }
    return {};
}

std::string DataDirectory::PersistentDataPath() {
    return Ensure(RootStorage() / "persistent");
}

std::string DataDirectory::TemporaryCachePath() {
    return Ensure(CacheRoot() / "cache");
}

}  // namespace engine
