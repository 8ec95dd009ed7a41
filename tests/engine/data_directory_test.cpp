// The application's folders: named after it under the XDG base folders (only absolute values
// count, HOME's fallbacks otherwise), or all in one configured root.
#include "engine/storage/data_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using engine::DataDirectory;

// Sets environment variables for a test and puts the old values back.
class Environment {
public:
    // The name is kept as a plain pointer and used again in the destructor, so callers must pass
    // strings that outlive this object, as the literals below do.
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, because setenv may change the storage that
        // getenv pointed into. A variable that was absent is saved as nullopt, which differs from
        // one that was set but empty.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        // Undone newest first: if a name was set twice, the later entry holds the first test
        // value, and the earlier entry must win.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
        // The name and configured root are static state, so they are reset here for the next test
        // in the process.
        DataDirectory::SetApplicationName({});
        DataDirectory::Configure({});
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DataDirectory, FoldersAreNamedAfterTheApplicationUnderTheXdgBaseFolders) {
    // Declared before env and so destroyed after it: HOME is put back first.
    testsupport::TempDir home;
    Environment env;
    env.Set("HOME", home.Path().string());
    env.Set("XDG_DATA_HOME", (home.Path() / "data").string());
    env.Set("XDG_CACHE_HOME", (home.Path() / "cache").string());
    env.Set("XDG_STATE_HOME", "relative/state");  // not absolute: HOME's fallback counts
    // A variable that is set but empty counts like an absent one, so the config folder falls back
    // to HOME's .config.
    env.Set("XDG_CONFIG_HOME", "");

    DataDirectory::SetApplicationName("some-viewer");
    DataDirectory::Configure({});
    EXPECT_EQ(DataDirectory::Root(), home.Path() / "data/some-viewer");
    EXPECT_EQ(DataDirectory::PersistentDataPath(),
              (home.Path() / "data/some-viewer/persistent").string());
    EXPECT_EQ(DataDirectory::CacheRoot(), home.Path() / "cache/some-viewer");
    EXPECT_EQ(DataDirectory::TemporaryCachePath(),
              (home.Path() / "cache/some-viewer/cache").string());
    EXPECT_EQ(DataDirectory::StateRoot(), home.Path() / ".local/state/some-viewer");
    EXPECT_EQ(DataDirectory::ConfigRoot(), home.Path() / ".config/some-viewer");
    // An empty string means that nothing failed.
    EXPECT_EQ(DataDirectory::Prepare(), "");
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() / "cache/some-viewer/cache"));

    // A configured root holds every folder.
    DataDirectory::Configure(home.Path() / "chosen");
    // The application name is not appended here: the folders are "chosen", not
    // "chosen/some-viewer".
    for (const auto& folder : {DataDirectory::Root(), DataDirectory::CacheRoot(),
                               DataDirectory::StateRoot(), DataDirectory::ConfigRoot()})
        EXPECT_EQ(folder, home.Path() / "chosen");
    EXPECT_EQ(DataDirectory::TemporaryCachePath(), (home.Path() / "chosen/cache").string());
}

}  // namespace
