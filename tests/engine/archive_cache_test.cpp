#include "engine/storage/archive_cache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/storage/data_directory.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::ArchiveCache;

class ArchiveCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = engine::DataDirectory::Root();
        engine::DataDirectory::Configure(dir_.Path());
    }
    void TearDown() override { engine::DataDirectory::Configure(previous_); }

    testsupport::TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(ArchiveCacheTest, ReadyCreatesTheFolderAndClearEmptiesIt) {
    EXPECT_TRUE(ArchiveCache::ClearCache()) << "clearing a cache that was never made succeeds";
    ASSERT_TRUE(ArchiveCache::IsReady());
    std::filesystem::path cache = ArchiveCache::Directory();
    EXPECT_EQ(cache, dir_.Path() / "ArchiveCache");
    std::filesystem::create_directories(cache / "models/chair" / "0123abcd");
    std::ofstream(cache / "models/chair" / "0123abcd" / "archive.zip") << "zip";
    std::ofstream(cache / "loose.bin") << "x";
    std::ofstream(dir_ / "preferences.sqlite") << "kept";

    EXPECT_TRUE(ArchiveCache::ClearCache());
    EXPECT_TRUE(ArchiveCache::IsReady());
    EXPECT_TRUE(dir_.Entries("ArchiveCache").empty());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "preferences.sqlite"))
        << "only the cache is cleared";
}

TEST_F(ArchiveCacheTest, ReadyWithAnErrorWhenTheFolderCannotBeMade) {
    EXPECT_EQ(ArchiveCache::Error(), "");
    std::filesystem::remove_all(ArchiveCache::Directory());
    std::ofstream(dir_ / "ArchiveCache") << "a file where the folder should be";
    EXPECT_TRUE(ArchiveCache::IsReady()) << "a waiting load must not wait for ever";
    EXPECT_NE(ArchiveCache::Error().find((dir_ / "ArchiveCache").string()), std::string::npos)
        << ArchiveCache::Error();

    std::filesystem::remove(dir_ / "ArchiveCache");
    EXPECT_EQ(ArchiveCache::Error(), "") << "usable again once the folder can be made";
}

}  // namespace
