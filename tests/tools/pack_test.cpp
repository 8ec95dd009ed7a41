/*
 * Runs the packer on source folders and inspects the archives it leaves in a temporary directory.
 * One test compares a whole build with the committed one, one follows two small assets through
 * naming, manifest and hash checks, and one feeds in broken sources. Sources are written before
 * Pack runs, and Check then reads the packed folder back, returning its problems and printing a
 * listing.
 */
#include "tools/orvana-pack/pack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/assets/asset_archive.h"
#include "tests/support/glb_builder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so a comparison alone would not tell a missing file
// from an empty one.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// Pack reads it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Paths are relative with forward slashes, and sorted because directory iteration has no fixed
// order; lists from two roots can then be compared directly.
std::vector<std::string> Files(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file())
            names.push_back(fs::relative(e.path(), root).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PackTest, RebuildsTheSampleCatalogueByteForByte) {
    fs::path sample = fs::path(ORVANA_SOURCE_DIR) / "data/sample";
    fs::path committed = sample / "storage/orvana-lab/AssetBundles/v1/Android";
    testsupport::TempDir out;
    orvanapack::PackResult result = orvanapack::Pack(sample / "catalogue", out.Path());
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    // Comparing the names first catches extra files, which the loop over the committed names would
    // miss.
    ASSERT_EQ(Files(out.Path()), Files(committed));
    for (const std::string& name : Files(committed))
        EXPECT_EQ(ReadFile(out / name), ReadFile(committed / name)) << name;

    std::ostringstream listing;
    EXPECT_TRUE(orvanapack::Check(committed, listing).empty());
    EXPECT_NE(listing.str().find("models/planets/earth: Earth (model)"), std::string::npos);
    EXPECT_NE(listing.str().find("skies/starfield: starfield (material)"), std::string::npos);
    EXPECT_NE(listing.str().find("music/calm: calm (audio)"), std::string::npos);
}

TEST(PackTest, ArchivesAreNamedByLowerCasePathAndListedWithTheirHashes) {
    testsupport::TempDir src, out;
    WriteFile(src / "Models/Tree/Tree.glb", testsupport::MakeTestModel().Glb());
    WriteFile(src / "Skies/Plain/plain.json", R"({"exposure": 2})");
    orvanapack::PackResult result = orvanapack::Pack(src.Path(), out.Path());
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    // The folder gives the archive its name, in lower case and without the file:
    // Models/Tree/Tree.glb becomes models/tree. The asset inside keeps its case, hence
    // LoadModel("Tree") below.
    EXPECT_EQ(result.archives, (std::vector<std::string>{"models/tree", "skies/plain"}));
    auto manifest_archive = engine::AssetArchive::Open(out / "Android");
    ASSERT_TRUE(manifest_archive);
    auto manifest = manifest_archive->LoadManifest();
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), result.archives);
    EXPECT_EQ(manifest->GetAssetBundleHash("models/tree"),
              engine::AssetBundleManifest::VersionHashOf(ReadFile(out / "models/tree")));
    auto tree = engine::AssetArchive::Open(out / "models/tree");
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->LoadModel("Tree"));

    // A changed archive no longer matches its manifest.
    WriteFile(out / "skies/plain", ReadFile(out / "models/tree"));
    std::ostringstream listing;
    auto problems = orvanapack::Check(out.Path(), listing);
    // The overwritten file is still a readable archive and models/tree is untouched, so the hash
    // mismatch is the one problem expected.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("hash differs"), std::string::npos);
}

TEST(PackTest, BadSourcesAreNamedAndNothingIsWritten) {
    // Each source fails for a different reason: the PNG has a valid signature but junk after it,
    // and the JSON parses but names an absent texture. Loud.mp3 is no real sound either, yet its
    // capital letter must be the first error.
    struct Case {
        const char* file;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"Models/Broken/Broken.glb", "glTF broken", "unreadable model"},
        {"Skies/Bad/bad.png", "\x89PNG\r\n\x1a\nnot really", "undecodable image"},
        {"Skies/Odd/odd.json", R"({"texture": "gone.png"})", "not in the folder"},
        {"Music/Loud/Loud.mp3", "whatever", "lower case"},
        {"Music/Noise/noise.mp3", std::string(3000, 'x'), "undecodable sound"},
        {"Misc/Notes/notes.txt", "hello", "unsupported kind"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir src, out;
        WriteFile(src / c.file, c.bytes);
        orvanapack::PackResult result = orvanapack::Pack(src.Path(), out.Path());
        ASSERT_FALSE(result.Ok()) << c.file;
        EXPECT_NE(result.errors[0].find(c.error), std::string::npos) << result.errors[0];
        // The path must appear as written in the source folder, capitals included, not in the
        // archive's lower-case form.
        EXPECT_NE(result.errors[0].find(c.file), std::string::npos) << result.errors[0];
        EXPECT_TRUE(Files(out.Path()).empty()) << c.file;
    }
    // The temporary directory exists but "missing" does not, so an absent source root must also
    // give a failed result.
    testsupport::TempDir none;
    EXPECT_FALSE(orvanapack::Pack(none / "missing", none / "out").Ok());
}

}  // namespace
