// The versioned archive cache: a download only when that version is not on disk, failures that
// leave nothing behind, the storage locations searched, and the folder made, emptied or refused.
#include "engine/assets/archive_cache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/archive_writer.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::ArchiveCache;
using engine::FakeReply;
using engine::HttpResult;

const std::string kUrl = "https://storage.test/orvana-lab/AssetBundles/v1/Android/music/calm";
const std::string kHashA = "0123456789abcdef0123456789abcdef";
const std::string kHashB = "fedcba9876543210fedcba9876543210";

std::string ZipWith(const std::string& entry) {
    engine::ArchiveWriter writer;
    writer.Add(entry, "{}");
    return writer.Bytes();
}

class ArchiveCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = engine::DataDirectory::Root();
        engine::DataDirectory::Configure(dir_.Path());
        ArchiveCache::Reset();
        fake_ = &engine::FakeTransport::Install();
    }
    void TearDown() override {
        ArchiveCache::Reset();
        engine::DataDirectory::Configure(previous_);
    }

    // Polls the transport as the frame loop would, until the request ends.
    std::shared_ptr<engine::ArchiveRequest> Fetch(const std::string& hash,
                                                  std::vector<double>* progress = nullptr) {
        auto request = ArchiveCache::Request(kUrl, hash);
        for (int frame = 0; frame < 100 && !request->IsDone(); ++frame) {
            engine::Http::Poll(0);
            if (progress)
                progress->push_back(request->Progress());
        }
        EXPECT_TRUE(request->IsDone());
        return request;
    }

    testsupport::TempDir dir_;
    std::filesystem::path previous_;
    engine::FakeTransport* fake_ = nullptr;
};

TEST_F(ArchiveCacheTest, DownloadsOnlyWhenThatVersionIsNotOnDisk) {
    fake_->ReplyToUrl(kUrl, FakeReply::Ok(ZipWith("a.json")).ChunkBytes(40));
    std::vector<double> progress;
    auto first = Fetch(kHashA, &progress);
    ASSERT_EQ(first->Result(), HttpResult::Success) << first->Error();
    ASSERT_TRUE(first->Archive());
    EXPECT_TRUE(first->Archive()->Contains("a"));
    EXPECT_FALSE(first->FromCache());
    EXPECT_GT(first->BytesReceived(), 0u);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_LT(progress.front(), 1.0) << "below 1 while bytes arrive";
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::filesystem::exists(
        ArchiveCache::VersionPath(ArchiveCache::Directory(), kUrl, kHashA)));

    EXPECT_EQ(Fetch(kHashA)->Archive(), first->Archive()) << "an open archive is reused";
    ArchiveCache::Reset();  // a new run: the version is read from disk
    auto again = Fetch(kHashA);
    EXPECT_TRUE(again->FromCache());
    EXPECT_TRUE(again->Archive()->Contains("a"));
    EXPECT_EQ(fake_->RequestsTo(kUrl).size(), 1u);

    fake_->ReplyToUrl(kUrl, FakeReply::Ok(ZipWith("b.json")));
    auto newer = Fetch(kHashB);
    ASSERT_EQ(newer->Result(), HttpResult::Success);
    EXPECT_TRUE(newer->Archive()->Contains("b"));
    EXPECT_EQ(fake_->RequestsTo(kUrl).size(), 2u) << "a new hash downloads";
    EXPECT_FALSE(
        std::filesystem::exists(ArchiveCache::VersionPath(ArchiveCache::Directory(), kUrl, kHashA)))
        << "the old version is replaced";
}

TEST_F(ArchiveCacheTest, FailuresLeaveNothingBehind) {
    fake_->ReplyToUrl(kUrl, FakeReply::NetworkError());
    auto net = Fetch(kHashA);
    EXPECT_EQ(net->Result(), HttpResult::ConnectionError);
    EXPECT_FALSE(net->Archive());

    fake_->ReplyToUrl(kUrl, FakeReply::Status(404, "no such object"));
    auto missing = Fetch(kHashA);
    EXPECT_EQ(missing->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(missing->StatusCode(), 404);
    EXPECT_FALSE(missing->Archive());

    fake_->ReplyToUrl(kUrl, FakeReply::Ok("this is not a zip file"));
    auto junk = Fetch(kHashA);
    EXPECT_EQ(junk->Result(), HttpResult::DataProcessingError);
    EXPECT_FALSE(junk->Error().empty());

    std::filesystem::path version =
        ArchiveCache::VersionPath(ArchiveCache::Directory(), kUrl, kHashA);
    EXPECT_FALSE(std::filesystem::exists(version));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::recursive_directory_iterator(ArchiveCache::Directory())) {
        files += e.is_regular_file();
    }
    EXPECT_EQ(files, 0u) << "no temporary or torn file is left";

    auto bad_hash = ArchiveCache::Request(kUrl, "../../etc");
    EXPECT_TRUE(bad_hash->IsDone());
    EXPECT_EQ(bad_hash->Result(), HttpResult::DataProcessingError);
}

TEST_F(ArchiveCacheTest, UnversionedRequestsAlwaysDownload) {
    fake_->ReplyToUrl(kUrl, FakeReply::Ok(ZipWith("a.json")), 2);
    EXPECT_TRUE(Fetch("")->Archive());
    EXPECT_TRUE(Fetch("")->Archive());
    EXPECT_EQ(fake_->RequestsTo(kUrl).size(), 2u);
}

TEST_F(ArchiveCacheTest, StorageLocationsAreSearchedAndTheSecondCanBeDropped) {
    testsupport::TempDir other;
    ArchiveCache::AddLocation(other.Path());
    ArchiveCache::AddLocation(other.Path());
    ASSERT_EQ(ArchiveCache::LocationCount(), 2u);
    EXPECT_EQ(ArchiveCache::Locations().front(), ArchiveCache::Directory()) << "default first";
    std::filesystem::path there = ArchiveCache::VersionPath(other.Path(), kUrl, kHashA);
    std::filesystem::create_directories(there.parent_path());
    std::ofstream(there, std::ios::binary) << ZipWith("elsewhere.json");

    auto found = Fetch(kHashA);
    ASSERT_TRUE(found->Archive());
    EXPECT_TRUE(found->Archive()->Contains("elsewhere"));
    EXPECT_TRUE(fake_->Requests().empty());

    EXPECT_FALSE(ArchiveCache::RemoveLocation(0)) << "the default stays";
    EXPECT_TRUE(ArchiveCache::RemoveLocation(1));
    EXPECT_EQ(ArchiveCache::LocationCount(), 1u);
    ArchiveCache::Reset();
    fake_->ReplyToUrl(kUrl, FakeReply::Ok(ZipWith("fresh.json")));
    EXPECT_TRUE(Fetch(kHashA)->Archive()->Contains("fresh")) << "a dropped location is not read";
}

TEST_F(ArchiveCacheTest, ReadyCreatesTheFolderAndClearEmptiesIt) {
    EXPECT_TRUE(ArchiveCache::ClearCache()) << "clearing a cache that was never made succeeds";
    ASSERT_TRUE(ArchiveCache::IsReady());
    std::filesystem::path cache = ArchiveCache::Directory();
    EXPECT_EQ(cache, dir_.Path() / "ArchiveCache");
    std::filesystem::create_directories(cache / "0123abcd");
    std::ofstream(cache / "0123abcd" / "archive.zip") << "zip";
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
    auto request = ArchiveCache::Request(kUrl, kHashA);
    EXPECT_TRUE(request->IsDone()) << "every request fails at once";
    EXPECT_EQ(request->Result(), HttpResult::DataProcessingError);
    EXPECT_NE(request->Error().find("unavailable"), std::string::npos);
    EXPECT_TRUE(fake_->Requests().empty());

    std::filesystem::remove(dir_ / "ArchiveCache");
    EXPECT_EQ(ArchiveCache::Error(), "") << "usable again once the folder can be made";
}

}  // namespace
