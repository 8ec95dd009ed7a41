// Asset archives and their manifest: entries by kind and name, hashes in order, a deterministic
// writer, and hostile, oversized or broken archives refused with an error.
#include "engine/assets/asset_archive.h"

#include <gtest/gtest.h>

#include "engine/assets/archive_writer.h"
#include "tests/support/fixture_files.h"
#include "tests/support/glb_builder.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::ArchiveWriter;
using engine::AssetArchive;
using engine::AssetBundleManifest;

using testsupport::ToneMp3;

std::string Png() {
    engine::Texture tex;
    tex.width = 4;
    tex.height = 2;
    tex.rgba.assign(4 * 2 * 4, 200);
    return *engine::ImageCodec::EncodePng(tex);
}

// Entries are added in the order given, and the list is a vector of pairs instead of a map, so a
// caller can vary that order. It is taken by value, which leaves the caller's own list as it was.
std::string Archive(std::vector<std::pair<std::string, std::string>> entries) {
    ArchiveWriter writer;
    for (auto& [name, bytes] : entries)
        writer.Add(name, bytes);
    return writer.Bytes();
}

TEST(AssetArchiveTest, NamesKindsAndTypedAssets) {
    // Asset names drop the extension, so the two "starry night" entries make one name and five
    // entries give four names. The material refers to its texture by the full entry name.
    std::string bytes = Archive({
        {"Chair.glb", testsupport::MakeTestModel().Glb()},
        {"starry night.json",
         R"({"shader": "Skybox/Panoramic", "texture": "starry night.png", "tint": [0.5, 0.5, 0.5],
             "exposure": 1.25, "rotation": 90})"},
        {"starry night.png", Png()},
        {"calm.mp3", ToneMp3()},
        {"readme.txt", "not an asset"},
    });
    std::string error;
    auto archive = AssetArchive::OpenBytes(bytes, &error);
    ASSERT_TRUE(archive) << error;
    // Names come sorted by byte value: the capital C (0x43) puts Chair before calm (0x63).
    EXPECT_EQ(archive->GetAllAssetNames(),
              (std::vector<std::string>{"Chair", "calm", "readme", "starry night"}));
    EXPECT_TRUE(archive->Contains("Chair"));
    EXPECT_FALSE(archive->Contains("chair")) << "names match exactly";

    auto model = archive->LoadAsset<engine::Template>("Chair");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name, "Chair");
    EXPECT_EQ(archive->LoadModel("Chair"), model) << "an asset loads once and stays loaded";

    // The name fits a .json and a .png entry; the requested type decides which one is read.
    auto sky = archive->LoadAsset<engine::Material>("starry night", &error);
    ASSERT_TRUE(sky) << error;
    EXPECT_EQ(sky->shader, "Skybox/Panoramic");
    EXPECT_FLOAT_EQ(sky->exposure, 1.25f);
    EXPECT_FLOAT_EQ(sky->rotation, 90.0f);
    EXPECT_FLOAT_EQ(sky->tint.r, 0.5f);
    ASSERT_TRUE(sky->mainTexture);
    EXPECT_EQ(sky->mainTexture->width, 4);

    auto clip = archive->LoadAsset<engine::AudioClip>("calm", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "calm");
    EXPECT_EQ(clip->channels, 2);

    EXPECT_FALSE(archive->LoadAsset<engine::AudioClip>("Chair")) << "kinds do not mix";
    EXPECT_FALSE(archive->LoadMaterial("missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(AssetArchiveTest, ManifestListsArchivesInOrderWithTheirHashes) {
    AssetBundleManifest manifest;
    // Half of this hash is in capitals; it reads back in lower case below.
    manifest.Add("models/planets/earth", "0123456789abcdef0123456789ABCDEF");
    manifest.Add("music/calm", "ffffffffffffffffffffffffffffffff");
    std::string bytes = Archive({{"assetbundlemanifest.json", manifest.ToJson()}});
    auto archive = AssetArchive::OpenBytes(bytes);
    ASSERT_TRUE(archive);
    auto read = archive->LoadAsset<AssetBundleManifest>("assetbundlemanifest");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetAllAssetBundles(),
              (std::vector<std::string>{"models/planets/earth", "music/calm"}));
    EXPECT_EQ(read->GetAssetBundleHash("models/planets/earth"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(read->GetAssetBundleHash("nope"), "");

    // In turn: no object at the top, a hash of 3 digits instead of 32, no hash, and JSON that
    // breaks off.
    for (const char* bad : {"[]", R"({"archives": [{"name": "a", "hash": "123"}]})",
                            R"({"archives": [{"name": "a"}]})", "{"}) {
        EXPECT_FALSE(AssetBundleManifest::Parse(bad)) << bad;
    }
}

TEST(AssetArchiveTest, WriterIsDeterministic) {
    std::vector<std::pair<std::string, std::string>> entries = {{"b.json", "{}"},
                                                                {"a.mp3", ToneMp3()}};
    std::string first = Archive(entries);
    // Reversed, a.mp3 is added first; equal bytes mean the insertion order does not reach the
    // output.
    std::reverse(entries.begin(), entries.end());
    EXPECT_EQ(first, Archive(entries)) << "same entries in any order give the same bytes";
}

// A hand-made zip with one stored entry, so names, sizes and checksums can be forged.
std::string ForgedZip(const std::string& name, const std::string& data, std::uint32_t crc,
                      std::uint32_t declared_size) {
    // Zip numbers are little-endian, and these helpers append a value just as the machine stores
    // it, so the layout holds on a little-endian host.
    auto u16 = [](std::string& s, std::uint16_t v) { s.append(reinterpret_cast<char*>(&v), 2); };
    auto u32 = [](std::string& s, std::uint32_t v) { s.append(reinterpret_cast<char*>(&v), 4); };
    std::string z;
    u32(z, 0x04034b50);
    u16(z, 20), u16(z, 0), u16(z, 0), u16(z, 0), u16(z, 0);
    // The compressed size is the true one and the uncompressed size is the declared one. For a
    // stored entry the two should be equal, so declared_size 3 with "hello" is a contradiction.
    u32(z, crc), u32(z, static_cast<std::uint32_t>(data.size())), u32(z, declared_size);
    u16(z, static_cast<std::uint16_t>(name.size())), u16(z, 0);
    z += name + data;
    // The local header takes 30 bytes, so for ok.json and "hello" the central directory starts at
    // 30 + 7 + 5 = 42.
    std::size_t cd = z.size();
    u32(z, 0x02014b50);
    u16(z, 20), u16(z, 20), u16(z, 0), u16(z, 0), u16(z, 0), u16(z, 0);
    u32(z, crc), u32(z, static_cast<std::uint32_t>(data.size())), u32(z, declared_size);
    u16(z, static_cast<std::uint16_t>(name.size())), u16(z, 0), u16(z, 0), u16(z, 0), u16(z, 0);
    u32(z, 0), u32(z, 0);
    z += name;
    std::size_t cd_size = z.size() - cd;
    u32(z, 0x06054b50);
    u16(z, 0), u16(z, 0), u16(z, 1), u16(z, 1);
    u32(z, static_cast<std::uint32_t>(cd_size)), u32(z, static_cast<std::uint32_t>(cd)), u16(z, 0);
    return z;
}

TEST(AssetArchiveTest, HostileArchivesAreRefusedWithAnError) {
    const std::string data = "hello";
    const std::uint32_t crc = 0x3610a686;  // CRC-32 of "hello"
    ASSERT_TRUE(AssetArchive::OpenBytes(ForgedZip("ok.json", data, crc, 5)))
        << "the forged layout itself is sound";

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"parent segment", ForgedZip("../evil.json", data, crc, 5)},
        {"inner parent segment", ForgedZip("a/../../evil.json", data, crc, 5)},
        {"absolute name", ForgedZip("/etc/evil.json", data, crc, 5)},
        {"backslash", ForgedZip("..\\evil.json", data, crc, 5)},
        {"drive name", ForgedZip("C:evil.json", data, crc, 5)},
        {"control character", ForgedZip("ok\x01.json", data, crc, 5)},
        {"escape sequence", ForgedZip("\x1b[2Jok.json", data, crc, 5)},
        {"line break", ForgedZip("ok\n.json", data, crc, 5)},
        {"NUL", ForgedZip(std::string("ok.json\0.exe", 12), data, crc, 5)},
        {"truncated", ForgedZip("ok.json", data, crc, 5).substr(0, 40)},
        {"empty file", ""},
        {"not a zip", std::string(100, 'x')},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AssetArchive::OpenBytes(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    // Damage found while reading: the archive opens, the entry is refused.
    struct ReadCase {
        const char* what;
        std::string bytes;
    } reads[] = {
        {"bad checksum", ForgedZip("ok.json", data, crc ^ 1, 5)},
        {"inflates beyond its declared size", ForgedZip("ok.json", data, crc, 3)},
    };
    for (const auto& c : reads) {
        std::string error;
        auto archive = AssetArchive::OpenBytes(c.bytes, &error);
        if (!archive)
            continue;  // refusing at open is as good
        EXPECT_FALSE(archive->ReadEntry("ok.json", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AssetArchiveTest, SizeLimitsStopZipBombs) {
    // 64 MiB of zeros deflate to a few kilobytes.
    std::string bomb =
        Archive({{"zeros.json", std::string(std::size_t(64) << 20, '0')}, {"small.json", "{}"}});
    // The file stays under 1 MiB, so the limits below must go by unpacked sizes.
    ASSERT_LT(bomb.size(), std::size_t(1) << 20);
    std::string error;
    engine::ArchiveLimits per_entry;
    per_entry.maxEntryBytes = 1 << 20;
    EXPECT_FALSE(AssetArchive::OpenBytes(bomb, &error, per_entry));
    EXPECT_NE(error.find("size limit"), std::string::npos) << error;

    engine::ArchiveLimits total;
    // Exactly the size of zeros.json; the 2 bytes of small.json take the sum over it.
    total.maxTotalBytes = (std::uint64_t(64) << 20);
    EXPECT_FALSE(AssetArchive::OpenBytes(bomb, &error, total)) << "the sum counts too";

    engine::ArchiveLimits few;
    few.maxEntries = 1;
    EXPECT_FALSE(AssetArchive::OpenBytes(bomb, &error, few));
}

TEST(AssetArchiveTest, BrokenAssetsInsideAGoodArchiveAreRefused) {
    engine::Texture huge;
    // Three entries share the name bad and are told apart by kind. A PNG's signature and header
    // chunk take 33 bytes, so 30 cut that chunk's checksum short.
    std::string bytes = Archive({
        {"bad.glb", "glTF but not really"},
        {"bad.mp3", std::string(5000, '\x55')},
        {"bad.png", Png().substr(0, 30)},
        {"nosky.json", R"({"texture": "missing.png"})"},
        {"notjson.json", "{"},
    });
    auto archive = AssetArchive::OpenBytes(bytes);
    ASSERT_TRUE(archive);
    std::string error;
    EXPECT_FALSE(archive->LoadModel("bad", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(archive->LoadAudioClip("bad", &error));
    EXPECT_FALSE(archive->LoadTexture("bad", &error));
    EXPECT_FALSE(archive->LoadMaterial("nosky", &error));
    EXPECT_FALSE(archive->LoadMaterial("notjson", &error));
}

}  // namespace
