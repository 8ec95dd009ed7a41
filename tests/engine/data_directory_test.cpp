// The data directory's root: configured, or named after the application under XDG_DATA_HOME.
#include "engine/storage/data_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using engine::DataDirectory;

// The root is static state of DataDirectory, so the test puts the variable, the name and the
// configured root back at the end for whatever runs next in this process.
TEST(DataDirectory, DefaultRootIsNamedAfterTheApplication) {
    testsupport::TempDir home;
    const char* previous = std::getenv("XDG_DATA_HOME");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved =
        previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);

    DataDirectory::SetApplicationName("some-viewer");
    // An empty path clears any configured root, so the next lines see the default built from the
    // environment.
    DataDirectory::Configure({});
    EXPECT_EQ(DataDirectory::Root(), home.Path() / "some-viewer");
    EXPECT_EQ(DataDirectory::PersistentDataPath(),
              (home.Path() / "some-viewer/persistent").string());

    DataDirectory::Configure(home.Path() / "chosen");
    EXPECT_EQ(DataDirectory::Root(), home.Path() / "chosen") << "a configured root wins";

    if (saved)
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    DataDirectory::SetApplicationName({});
    DataDirectory::Configure({});
}

}  // namespace
