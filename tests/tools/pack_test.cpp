// orvana-pack build and check: the sample catalogue rebuilt byte for byte, archive names and
// hashes, bad sources refused with nothing written, .gltf sources, --add, and unsafe manifests.
#include "tools/orvana-pack/pack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

#include "engine/assets/archive_writer.h"
#include "engine/assets/asset_archive.h"
#include "engine/codec/base64.h"
#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/render/renderer.h"
#include "tests/support/glb_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/orvana-pack/gltf_embed.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so two missing files would
// compare equal. A comparison of two trees therefore has to compare their lists of names first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ofstream creates a file but no folder, so the parents are made first. A file already at the path
// is replaced, which the tests use to swap an archive or to write a source again with other
// content.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are in place
    // for whatever reads the file next.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Directory iteration has no fixed order, hence the sort; with names relative to the root and
// written with "/", the lists of two trees can be compared directly. Folders are left out, so a
// tree of empty folders gives an empty list.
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
    // Stops here if an archive is missing or extra: the loop below walks the committed names alone
    // and would not notice an additional file in the output.
    ASSERT_EQ(Files(out.Path()), Files(committed));
    for (const std::string& name : Files(committed))
        EXPECT_EQ(ReadFile(out / name), ReadFile(committed / name)) << name;

    std::ostringstream listing;
    // Check returns the problems and writes what it found to the stream, so a clean set gives an
    // empty vector and a filled listing. The lines looked for have the form "archive: entry
    // (kind)".
    EXPECT_TRUE(orvanapack::Check(committed, listing).empty());
    EXPECT_NE(listing.str().find("models/planets/earth: Earth (model)"), std::string::npos);
    EXPECT_NE(listing.str().find("skies/starfield: starfield (material)"), std::string::npos);
    EXPECT_NE(listing.str().find("music/calm: calm (audio)"), std::string::npos);
}

TEST(PackTest, ArchivesAreNamedByLowerCasePathAndListedWithTheirHashes) {
    testsupport::TempDir src, out;
    // The archive takes its name from the folder, in lower case, while the entry keeps the case of
    // its file: "Models/Tree/Tree.glb" becomes the archive "models/tree" with the model "Tree".
    WriteFile(src / "Models/Tree/Tree.glb", testsupport::MakeTestModel().Glb());
    WriteFile(src / "Skies/Plain/plain.json", R"({"exposure": 2})");
    orvanapack::PackResult result = orvanapack::Pack(src.Path(), out.Path());
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    EXPECT_EQ(result.archives, (std::vector<std::string>{"models/tree", "skies/plain"}));
    auto manifest_archive = engine::AssetArchive::Open(out / "Android");
    ASSERT_TRUE(manifest_archive);
    auto manifest = manifest_archive->LoadManifest();
    ASSERT_TRUE(manifest);
    // The archive "Android" carries the manifest and does not list itself, so the names match
    // those Pack returned, in the same order.
    EXPECT_EQ(manifest->GetAllAssetBundles(), result.archives);
    // The hash covers the bytes of the finished archive file, not those of its source, so it can
    // be worked out again from the output folder alone.
    EXPECT_EQ(manifest->GetAssetBundleHash("models/tree"),
              engine::AssetBundleManifest::VersionHashOf(ReadFile(out / "models/tree")));
    auto tree = engine::AssetArchive::Open(out / "models/tree");
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->LoadModel("Tree"));

    // A changed archive no longer matches its manifest.
    WriteFile(out / "skies/plain", ReadFile(out / "models/tree"));
    std::ostringstream listing;
    auto problems = orvanapack::Check(out.Path(), listing);
    // The bytes put in place of the sky are themselves a valid archive, so the hash is the one
    // thing left to object to; "models/tree" still matches and adds no second problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("hash differs"), std::string::npos);
}

TEST(PackTest, BadSourcesAreNamedAndNothingIsWritten) {
    // One source file per case, and a part of the error it must cause. The bad picture begins with
    // a PNG signature, so it fails in decoding and not for its kind; the loud track has a capital
    // letter in its name, which is refused whatever its bytes are.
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
        // Fresh folders for each case: a bad source left over from an earlier one would be
        // reported too, and the check for an empty output would mean nothing.
        testsupport::TempDir src, out;
        WriteFile(src / c.file, c.bytes);
        orvanapack::PackResult result = orvanapack::Pack(src.Path(), out.Path());
        ASSERT_FALSE(result.Ok()) << c.file;
        // The first error has to give both the reason and the path of the source below the source
        // root, so that a user with many items can find the one at fault.
        EXPECT_NE(result.errors[0].find(c.error), std::string::npos) << result.errors[0];
        EXPECT_NE(result.errors[0].find(c.file), std::string::npos) << result.errors[0];
        EXPECT_TRUE(Files(out.Path()).empty()) << c.file;
    }
    testsupport::TempDir none;
    // A source folder that does not exist is a failure as well, not an empty catalogue.
    EXPECT_FALSE(orvanapack::Pack(none / "missing", none / "out").Ok());
}

// The test model as a .gltf: its buffer in "Tree.bin", its picture in "bark.png" by address.
void WriteGltf(const fs::path& folder, nlohmann::json* edited = nullptr) {
    // The buffer and the picture lie beside the document as separate files, so Pack has to gather
    // three files into one model.
    testsupport::TestModel model = testsupport::MakeTestModel(false);
    model.doc["buffers"][0]["uri"] = "Tree.bin";
    // The outer braces make an array and the inner ones its single object, giving [{"uri":
    // "bark.png"}]. The material then reaches the picture by index: texture 0, whose source is
    // image 0.
    model.doc["images"] = {{{"uri", "bark.png"}}};
    model.doc["textures"] = {{{"source", 0}}};
    model.doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    // Hands the caller the document as it is written below, so that a test can change one address
    // in it without parsing the file again.
    if (edited)
        *edited = model.doc;
    WriteFile(folder / "Tree.bin", model.bin);
    // The pixel buffer holds 3 * 1 * 4 = 12 bytes, four for each pixel. The width of 3 is what the
    // test later looks for in the loaded texture.
    engine::Texture bark;
    bark.width = 3;
    bark.height = 1;
    bark.rgba.assign(12, 200);
    WriteFile(folder / "bark.png", *engine::ImageCodec::EncodePng(bark));
    WriteFile(folder / "Tree.gltf", model.doc.dump(2));
}

TEST(PackTest, AGltfWithItsFilesBecomesTheSameEntryAGlbGives) {
    testsupport::TempDir src, out;
    WriteGltf(src / "Models/Tree");
    orvanapack::PackResult result = orvanapack::Pack(src.Path(), out.Path());
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    EXPECT_EQ(result.archives, std::vector<std::string>{"models/tree"});
    auto archive = engine::AssetArchive::Open(out / "models/tree");
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->Entries().size(), 1u) << "the buffer and the picture are the model's";
    EXPECT_EQ(archive->Entries()[0].entryName, "Tree.glb");
    auto model = archive->LoadModel("Tree");
    ASSERT_TRUE(model);
    engine::World world;
    engine::GameObject* copy = world.Instantiate(*model);
    // The renderer sits on the child "Body" of the copy, not on its root, so it is looked up
    // through the transform.
    auto* renderer =
        copy->GetTransform().Find("Body")->GetGameObject().GetComponent<engine::MeshRenderer>();
    // The order matters: each pointer is tested before the next one is read through it, and the
    // assertion ends the test before the width is read.
    ASSERT_TRUE(renderer && renderer->SharedMaterial() && renderer->SharedMaterial()->mainTexture);
    EXPECT_EQ(renderer->SharedMaterial()->mainTexture->width, 3);

    // A data: address is read too, and the same sources give the same bytes.
    nlohmann::json doc;
    testsupport::TempDir again, out2;
    WriteGltf(again / "Models/Tree", &doc);
    // The picture is read before it is removed. With the file gone, the data: address written
    // below is the one source left for it.
    const std::string png = ReadFile(again / "Models/Tree/bark.png");
    fs::remove(again / "Models/Tree/bark.png");
    doc["images"][0]["uri"] = "data:image/png;base64," + engine::Base64Encode(png);
    WriteFile(again / "Models/Tree/Tree.gltf", doc.dump(2));
    ASSERT_TRUE(orvanapack::Pack(again.Path(), out2.Path()).Ok());
    // Equal bytes show that the archive keeps no trace of how the picture was addressed, and that
    // neither the time nor the folder of a build gets into it.
    EXPECT_EQ(ReadFile(out2 / "models/tree"), ReadFile(out / "models/tree"));
}

TEST(PackTest, AGltfReadsOnlyFilesOfItsFolder) {
    // Each address is put in place of the buffer's own. In the last case 24 base64 letters stand
    // for 24 / 4 * 3 = 18 bytes, more than the limit of 16 given to EmbedGltf.
    struct Case {
        const char* uri;
        const char* why;
    } cases[] = {
        {"../Tree.bin", "climbs out of the model's folder"},
        {"/etc/passwd", "an absolute path"},
        {"https://example.org/Tree.bin", "only files of the model's folder and data: URIs"},
        {"Gone.bin", "no such file in the model's folder"},
        {"link.bin", "leads outside the model's folder"},
        {"fifo.bin", "not a regular file"},
        {"data:application/octet-stream,plain", "only base64 data: URIs"},
        {"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAAAAAAAA", "may hold at most 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        testsupport::TempDir src;
        const fs::path folder = src / "Models/Tree";
        nlohmann::json doc;
        WriteGltf(folder, &doc);
        // A readable file outside the model's folder, as the target of "link.bin". The link has a
        // harmless name inside the folder, so it can be refused only by looking at where it leads,
        // not for a missing file.
        WriteFile(src / "Tree.bin", ReadFile(folder / "Tree.bin"));
        fs::create_symlink(src / "Tree.bin", folder / "link.bin");
        // Opening a FIFO for reading waits until something opens it for writing, so the kind of
        // file has to be found out before the open, or this case would hang.
        ASSERT_EQ(::mkfifo((folder / "fifo.bin").c_str(), 0600), 0);
        doc["buffers"][0]["uri"] = c.uri;
        // The text is passed in, so the changed address needs no write to disk; the path serves to
        // find the folder that addresses are relative to.
        orvanapack::EmbeddedGltf embedded =
            orvanapack::EmbedGltf(folder / "Tree.gltf", doc.dump(), 16);
        EXPECT_TRUE(embedded.glb.empty());
        // rfind with position 0 can match only at the start, which makes this a test for a prefix
        // such as: buffer 0 "Gone.bin": followed by the reason.
        EXPECT_EQ(embedded.error.rfind(std::string("buffer 0 \"") + c.uri + "\": ", 0), 0u)
            << embedded.error;
        EXPECT_NE(embedded.error.find(c.why), std::string::npos) << embedded.error;
    }
    // The packer names the file and writes nothing.
    testsupport::TempDir src, out;
    nlohmann::json doc;
    WriteGltf(src / "Models/Tree", &doc);
    // No such picture is created, yet the error expected is the climb and not a missing file: the
    // address is judged before the file is looked for.
    doc["images"][0]["uri"] = "../../secret.png";
    WriteFile(src / "Models/Tree/Tree.gltf", doc.dump());
    orvanapack::PackResult result = orvanapack::Pack(src.Path(), out.Path());
    ASSERT_EQ(result.errors.size(), 1u) << result.errors[1] << result.errors[2];
    EXPECT_NE(result.errors[0].find("Tree.gltf: image 0 \"../../secret.png\": \"..\" climbs out"),
              std::string::npos)
        << result.errors[0];
    EXPECT_TRUE(Files(out.Path()).empty());
}

TEST(PackTest, AGltfCountThatIsNoWholeNumberIsRefused) {
    testsupport::TempDir src;
    const fs::path folder = src / "Models/Tree";
    nlohmann::json doc;
    WriteGltf(folder, &doc);
    struct Case {
        const char* pointer;
        // A json value, so that a case can hold a fraction, a negative number or a string. 1.5e30
        // and 1e300 have no fraction but fit no 64-bit integer, and converting such a double to
        // one is undefined in C++, so the range must be checked first.
        nlohmann::json value;
        const char* error;
    } cases[] = {
        {"/buffers/0/byteLength", 1.5e30, "\"byteLength\" must be a whole number"},
        {"/buffers/0/byteLength", -4, "\"byteLength\" must be a whole number"},
        {"/buffers/0/byteLength", "36", "\"byteLength\" must be a whole number"},
        {"/bufferViews/0/buffer", 1e300, "\"buffer\" and \"byteOffset\" must be whole numbers"},
        {"/bufferViews/0/byteOffset", 0.5, "\"buffer\" and \"byteOffset\" must be whole"},
    };
    for (const Case& c : cases) {
        // The parentheses make the right-hand side a std::string first; without them two char
        // pointers would be added, which does not compile.
        SCOPED_TRACE(c.pointer + (" = " + c.value.dump()));
        // A copy for each case, so that a document carries one fault and the error cannot come
        // from an earlier edit.
        nlohmann::json edited = doc;
        edited[nlohmann::json::json_pointer(c.pointer)] = c.value;
        const auto embedded = orvanapack::EmbedGltf(folder / "Tree.gltf", edited.dump());
        EXPECT_TRUE(embedded.glb.empty());
        EXPECT_NE(embedded.error.find(c.error), std::string::npos) << embedded.error;
    }
}

TEST(PackTest, AddingKeepsTheArchivesTheManifestListsAlready) {
    testsupport::TempDir first, second, out;
    WriteFile(first / "Models/Tree/Tree.glb", testsupport::MakeTestModel().Glb());
    WriteFile(first / "Skies/Plain/plain.json", R"({"exposure": 2})");
    ASSERT_TRUE(orvanapack::Pack(first.Path(), out.Path()).Ok());
    // Kept to compare after the second run, which must leave the first archive alone and replace
    // the second.
    const std::string tree = ReadFile(out / "models/tree");
    const std::string sky = ReadFile(out / "skies/plain");

    WriteFile(second / "Models/Cube/Cube.glb", testsupport::MakeTestModel(false).Glb());
    WriteFile(second / "Skies/Plain/plain.json", R"({"exposure": 3})");
    orvanapack::PackResult added = orvanapack::Pack(second.Path(), out.Path(), {.add = true});
    ASSERT_TRUE(added.Ok()) << added.errors.front();
    // "archives" names what this run packed, "listed" what the manifest holds afterwards: the two
    // new names together with "models/tree" from the first run.
    EXPECT_EQ(added.archives, (std::vector<std::string>{"models/cube", "skies/plain"}));
    EXPECT_EQ(added.listed,
              (std::vector<std::string>{"models/cube", "models/tree", "skies/plain"}));
    auto manifest = engine::AssetArchive::Open(out / "Android")->LoadManifest();
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), added.listed);
    EXPECT_EQ(ReadFile(out / "models/tree"), tree) << "kept as it was";
    EXPECT_NE(ReadFile(out / "skies/plain"), sky) << "the new item replaces its archive";
    std::ostringstream listing;
    // The kept archive must still match its hash in the rewritten manifest, and the replaced one
    // must have its new hash there.
    EXPECT_TRUE(orvanapack::Check(out.Path(), listing).empty());

    // Without --add the manifest lists what was packed; a folder item of a kept archive clashes.
    testsupport::TempDir clash;
    // This item would become "models/tree/leaf", which needs "models/tree" to be a folder, while
    // the first run left a file of that name.
    WriteFile(clash / "Models/Tree/Leaf/Leaf.glb", testsupport::MakeTestModel().Glb());
    orvanapack::PackResult refused = orvanapack::Pack(clash.Path(), out.Path(), {.add = true});
    ASSERT_FALSE(refused.Ok());
    EXPECT_NE(refused.errors[0].find("\"models/tree\" would be a folder of"), std::string::npos);
    ASSERT_TRUE(orvanapack::Pack(second.Path(), out.Path()).Ok());
    EXPECT_EQ(engine::AssetArchive::Open(out / "Android")->LoadManifest()->GetAllAssetBundles(),
              (std::vector<std::string>{"models/cube", "skies/plain"}));
}

// The manifest's names are untrusted: none may lead outside the folder or truncate, and a FIFO
// in an archive's place is reported, never waited on.
TEST(PackTest, CheckRefusesUnsafeManifestNamesAndFilesThatAreNotRegular) {
    testsupport::TempDir root;
    // The set lies one level below the root so that "../outside" leads to a file that exists: it
    // has to be refused for its name, not for being absent.
    const fs::path folder = root / "set";
    WriteFile(root / "outside", "not an archive");
    const std::string hash(32, '0');
    nlohmann::json archives = nlohmann::json::array();
    // The length 23 keeps the whole name with its zero byte: 8 characters of "models/a", the zero,
    // and 14 of "/../../outside". Without it the string would end at "models/a", as it would for a
    // system call that takes a C string.
    for (const std::string& name :
         {std::string("../../../../etc/passwd"), std::string("/etc/passwd"),
          std::string("../outside"), std::string("models/a\0/../../outside", 23),
          std::string("models/fifo")})
        archives.push_back({{"name", name}, {"hash", hash}});
    engine::ArchiveWriter writer;
    writer.Add("assetbundlemanifest.json", nlohmann::json{{"archives", archives}}.dump());
    WriteFile(folder / "Android", writer.Bytes());
    fs::create_directories(folder / "models");
    ASSERT_EQ(::mkfifo((folder / "models/fifo").c_str(), 0600), 0);

    std::ostringstream listing;
    auto problems = orvanapack::Check(folder, listing);
    // One problem for each of the five names, in the order of the manifest: a refused name does
    // not end the check.
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(problems[0].rfind("\"../../../../etc/passwd\": refused: not a safe archive name", 0),
              0u)
        << problems[0];
    EXPECT_EQ(problems[1].rfind("\"/etc/passwd\": refused", 0), 0u) << problems[1];
    EXPECT_EQ(problems[2].rfind("\"../outside\": refused", 0), 0u) << problems[2];
    // The zero byte is shown as the four characters \x00, so the message displays the entire name
    // and does not break off there.
    EXPECT_EQ(problems[3].rfind("\"models/a\\x00/../../outside\": refused", 0), 0u) << problems[3];
    EXPECT_EQ(problems[4], "models/fifo: listed in the manifest but not a regular file");
    EXPECT_EQ(listing.str(), "");

    // mkfifo fails on a path that exists, so the manifest's archive has to go first.
    fs::remove(folder / "Android");
    ASSERT_EQ(::mkfifo((folder / "Android").c_str(), 0600), 0);
    problems = orvanapack::Check(folder, listing);
    // Without a readable manifest there are no names to check, so this is the sole problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Android: not a regular file");
}

}  // namespace
