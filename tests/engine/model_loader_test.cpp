// glTF models: copies of the node tree, meshes and materials, animators on the world clock, and
// hostile, oversized or too deep documents refused; the public test suites never crash it.
#include "engine/assets/model_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/animation/animator.h"
#include "engine/render/renderer.h"
#include "tests/support/glb_builder.h"

namespace {

using engine::ModelLoader;
using testsupport::MakeTestModel;

// Loads the sample once and instantiates it twice: the first copy is compared with the file's
// contents, the second shows what copies share.
TEST(ModelLoaderTest, CopiesHoldTheNodeTreeMeshesAndMaterials) {
    std::string error;
    auto tmpl = ModelLoader::LoadGlb(MakeTestModel().Glb(), "Chest", &error);
    ASSERT_TRUE(tmpl) << error;
    engine::World world;
    // The loaded template is only the source. The world makes its own objects from it and adds
    // "(Clone)" to the given name.
    engine::GameObject* root = world.Instantiate(*tmpl);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "Chest(Clone)");
    engine::Transform& t = root->GetTransform();
    // The two top nodes, Body and Skin, hang under an added root that carries the model's name.
    ASSERT_EQ(t.ChildCount(), 2u);
    engine::Transform* body = t.Find("Body");
    engine::Transform* lid = t.Find("Body/Lid");
    // Find gives null for a path that does not exist, so both are checked before they are used.
    ASSERT_TRUE(body && lid);
    // Right-handed file, left-handed engine: X is mirrored.
    EXPECT_EQ(body->LocalPosition(), engine::Vector3(-1, 2, 3));
    // Mirroring X changes positions but not scales, so the factor on X stays positive.
    EXPECT_EQ(lid->LocalScale(), engine::Vector3(2, 2, 2));

    auto* filter = body->GetGameObject().GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh);
    EXPECT_EQ(filter->sharedMesh->VertexCount(), 4);
    EXPECT_EQ(filter->sharedMesh->TriangleCount(), 2);
    EXPECT_EQ(filter->sharedMesh->normals.size(), 4u);
    ASSERT_EQ(filter->sharedMesh->uvs.size(), 4u);
    // As the file gives them: glTF and the engine both put v = 0 on the picture's top row.
    EXPECT_EQ(filter->sharedMesh->uvs[0], engine::Vector2(0, 1));
    EXPECT_EQ(filter->sharedMesh->uvs[2], engine::Vector2(1, 0));
    // Compares the pointers, not the contents: the mesh is held once however many nodes use it.
    EXPECT_EQ(lid->GetGameObject().GetComponent<engine::MeshFilter>()->sharedMesh,
              filter->sharedMesh)
        << "nodes of one mesh share it";
    auto* renderer = body->GetGameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->SharedMaterial());
    EXPECT_EQ(renderer->SharedMaterial()->name, "Paint");
    EXPECT_FLOAT_EQ(renderer->SharedMaterial()->color.g, 0.5f);
    ASSERT_TRUE(renderer->SharedMaterial()->mainTexture);
    EXPECT_EQ(renderer->SharedMaterial()->mainTexture->width, 2);

    engine::Transform* skin = t.Find("Skin");
    ASSERT_TRUE(skin);
    // A skinned node gets a SkinnedMeshRenderer in place of the MeshFilter, so code that looks for
    // meshes must check both.
    EXPECT_FALSE(skin->GetGameObject().GetComponent<engine::MeshFilter>());
    auto* skinned = skin->GetGameObject().GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    EXPECT_EQ(skinned->sharedMesh, filter->sharedMesh) << "the bind pose is the shared mesh";
    ASSERT_EQ(skinned->bones.size(), 1u);
    // The bone must be the object inside this very copy. A bone pointing into the template or
    // another copy would leave this skin still when its own nodes move.
    EXPECT_EQ(skinned->bones[0].Get(), &t.Find("Skin/Bone")->GetGameObject());

    // A second copy has its own objects but the same mesh, so a change to the shared mesh would
    // show in both.
    engine::GameObject* second = world.Instantiate(*tmpl);
    EXPECT_NE(second, root);
    EXPECT_EQ(second->GetTransform()
                  .Find("Body/Lid")
                  ->GetGameObject()
                  .GetComponent<engine::MeshFilter>()
                  ->sharedMesh,
              filter->sharedMesh);
}

TEST(ModelLoaderTest, AnimatorPlaysClipsByNameOnTheWorldClock) {
    auto tmpl = ModelLoader::LoadGlb(MakeTestModel(false).Glb(), "Chest");
    ASSERT_TRUE(tmpl);
    // Each step advances the world by 0.25 s, so two steps make half a second and four a whole
    // one.
    engine::World world(0.25);
    engine::GameObject* root = world.Instantiate(*tmpl);
    auto* animator = root->GetComponent<engine::Animator>();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->ClipNames(), std::vector<std::string>{"Open"});
    // An unknown clip name is answered with false and does not stop the clip from being played on
    // the next line.
    EXPECT_FALSE(animator->Play("Close"));
    ASSERT_TRUE(animator->Play("Open"));
    engine::Transform* lid = root->GetTransform().Find("Body/Lid");
    world.Step();
    world.Step();
    // The clip moves the lid to x = -2 in one second, so -1 is expected after two steps.
    EXPECT_NEAR(lid->LocalPosition().x, -1.0f, 1e-4) << "half way after 0.5 s (X mirrored)";
    // Four more steps bring the time to 1.5 s, past the clip's end, to show that the pose neither
    // wraps round nor springs back.
    for (int i = 0; i < 4; ++i)
        world.Step();
    EXPECT_NEAR(lid->LocalPosition().x, -2.0f, 1e-4) << "holds the last key";
    EXPECT_FALSE(animator->IsPlaying());
    // Each clip is a bool parameter posing it: false plays it back to its start.
    ASSERT_TRUE(animator->HasParameter("Open"));
    // Playing back from the end takes as long as playing forwards: four steps of 0.25 s return the
    // lid to 0.
    animator->SetBool("Open", false);
    for (int i = 0; i < 4; ++i)
        world.Step();
    EXPECT_NEAR(lid->LocalPosition().x, 0.0f, 1e-4);

    // These names belong to no clip. Setting a parameter is enough to create it, and its value can
    // be read back afterwards.
    animator->SetBool("Exploded", true);
    animator->SetFloat("Spread", 0.5f);
    animator->SetTrigger("Go");
    EXPECT_TRUE(animator->GetBool("Exploded"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Spread"), 0.5f);
    // A trigger reads as true through GetBool until it is reset.
    EXPECT_TRUE(animator->GetBool("Go"));
    animator->ResetTrigger("Go");
    EXPECT_FALSE(animator->GetBool("Go"));
    // A name that was never set stays unknown.
    EXPECT_FALSE(animator->HasParameter("Other"));

    auto still = MakeTestModel(false);
    // Without animations in the file the copy gets no Animator at all, so callers must expect null
    // from GetComponent.
    still.doc.erase("animations");
    auto plain = ModelLoader::LoadGlb(still.Glb(), "Still");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(world.Instantiate(*plain)->GetComponent<engine::Animator>());
}

TEST(ModelLoaderTest, HostileDocumentsAreRefusedWithAnError) {
    using Bend = void (*)(testsupport::TestModel&);
    struct Case {
        const char* what;
        // A plain function pointer is enough since the lambdas capture nothing. Its parameter type
        // also fixes what `auto&` stands for in them.
        Bend bend;
    } cases[] = {
        {"accessor past its view", [](auto& m) { m.doc["accessors"][0]["count"] = 5; }},
        {"huge accessor count", [](auto& m) { m.doc["accessors"][0]["count"] = 4000000000u; }},
        {"view past its buffer", [](auto& m) { m.doc["bufferViews"][0]["byteOffset"] = 1 << 30; }},
        {"missing accessor", [](auto& m) { m.doc["meshes"][0]["primitives"][0]["indices"] = 99; }},
        {"missing view", [](auto& m) { m.doc["accessors"][1]["bufferView"] = 42; }},
        {"index beyond vertices",
         [](auto& m) { reinterpret_cast<std::uint16_t*>(m.bin.data() + 128)[1] = 4; }},
        {"node cycle", [](auto& m) { m.doc["nodes"][1]["children"] = {0}; }},
        {"shared child", [](auto& m) { m.doc["nodes"][3]["children"] = {1}; }},
        {"missing node", [](auto& m) { m.doc["scenes"][0]["nodes"] = {7}; }},
        {"missing mesh", [](auto& m) { m.doc["nodes"][0]["mesh"] = 3; }},
        {"missing skin joint", [](auto& m) { m.doc["skins"][0]["joints"] = {9}; }},
        {"missing material", [](auto& m) { m.doc["meshes"][0]["primitives"][0]["material"] = 5; }},
        {"animation output too short",
         [](auto& m) { m.doc["animations"][0]["samplers"][0]["output"] = 4; }},
        {"bad stride", [](auto& m) { m.doc["bufferViews"][0]["byteStride"] = 4; }},
        {"external buffer", [](auto& m) { m.doc["buffers"][0]["uri"] = "/etc/passwd"; }},
        {"image view past its buffer",
         [](auto& m) { m.doc["bufferViews"][7]["byteLength"] = 1 << 20; }},
        {"undecodable texture", [](auto& m) { m.bin[m.doc["bufferViews"][7]["byteOffset"]] = 0; }},
        {"deep nesting",
         [](auto& m) {
             // Wraps the number 1 in 100 arrays. They sit under "extras", which carries no
             // geometry, so the nesting alone must cause the refusal.
             nlohmann::json deep = 1;
             for (int i = 0; i < 100; ++i)
                 deep = nlohmann::json::array({deep});
             m.doc["extras"] = deep;
         }},
    };
    for (const auto& c : cases) {
        // Each case bends a fresh model, so a refusal can only come from its own change.
        auto m = MakeTestModel();
        c.bend(m);
        std::string error;
        EXPECT_FALSE(ModelLoader::LoadGlb(m.Glb(), "Bent", &error)) << c.what;
        // A refusal without a message would leave the caller with nothing to show, so the text is
        // required too.
        EXPECT_FALSE(error.empty()) << c.what;
    }

    std::string glb = MakeTestModel().Glb();
    // A GLB starts with a 12-byte header and an 8-byte chunk header. The cuts leave nothing, an
    // incomplete header, only 4 bytes of the JSON, half of the file, and all but its last byte.
    for (std::size_t cut :
         {std::size_t(0), std::size_t(11), std::size_t(24), glb.size() / 2, glb.size() - 1}) {
        // The error pointer is left out here, so a refusal must also work without one.
        EXPECT_FALSE(ModelLoader::LoadGlb(glb.substr(0, cut), "Cut")) << "cut at " << cut;
    }
}

TEST(ModelLoaderTest, ModelLimitsBoundWhatAFileMayAsk) {
    engine::ModelLimits tight;
    // The sample's mesh has 4 vertices, one more than this allows.
    tight.maxVertices = 3;
    std::string error;
    EXPECT_FALSE(ModelLoader::LoadGlb(MakeTestModel().Glb(), "Big", &error, tight));
    EXPECT_NE(error.find("larger than allowed"), std::string::npos) << error;
    engine::ModelLimits no_pixels;
    // The sample's texture is 2 pixels wide, so it has at least 2 pixels and goes over the limit
    // of 1.
    no_pixels.maxTexturePixels = 1;
    EXPECT_FALSE(ModelLoader::LoadGlb(MakeTestModel().Glb(), "Big", &error, no_pixels));
}

// The sample model with a chain of `links` nodes hung under "Lid"; the animation moves the last.
testsupport::TestModel WithChain(int links) {
    auto m = MakeTestModel(false);
    auto& nodes = m.doc["nodes"];
    // Taken before any node is added: it is the index that the first link will get.
    const int first = static_cast<int>(nodes.size());
    // Node 1 is "Lid". `links` must be at least 1, or this child index would point at no node.
    nodes[1]["children"] = {first};
    for (int i = 0; i < links; ++i) {
        nodes.push_back({{"name", "L"}});
        // Each link but the last names the next index as its child. With first = 4 and 3 links,
        // node 4 holds 5, node 5 holds 6, and node 6 ends the chain.
        if (i + 1 < links)
            nodes.back()["children"] = {first + i + 1};
    }
    // The last link has the index first + links - 1, which is 6 in that example.
    m.doc["animations"][0]["channels"][0]["target"]["node"] = first + links - 1;
    return m;
}

TEST(ModelLoaderTest, NodeTreesDeeperThanTheLimitAreRefused) {
    // "Body" and "Lid" are the first two levels: 254 links reach the limit of 256.
    auto tmpl = ModelLoader::LoadGlb(WithChain(254).Glb(), "Deep");
    ASSERT_TRUE(tmpl);
    engine::World world(0.25);
    engine::GameObject* root = world.Instantiate(*tmpl);
    std::string path = "Body/Lid";
    // All links have the same name, so the path to the deepest node is "Body/Lid" followed by "/L"
    // 254 times.
    for (int i = 0; i < 254; ++i)
        path += "/L";
    engine::Transform* last = root->GetTransform().Find(path);
    ASSERT_TRUE(last);
    ASSERT_TRUE(root->GetComponent<engine::Animator>()->Play("Open"));
    world.Step();
    world.Step();
    // Half a second into the clip, as in the animator test, but the target is now at the deepest
    // level allowed.
    EXPECT_NEAR(last->LocalPosition().x, -1.0f, 1e-4) << "the deepest node is animated";

    // One level more, and a chain of 60,000 (within the node count), are refused at once.
    for (int links : {255, 60000}) {
        std::string error;
        EXPECT_FALSE(ModelLoader::LoadGlb(WithChain(links).Glb(), "Deep", &error)) << links;
        // The message must name the depth, so that a refusal for another reason, such as the
        // number of nodes, does not pass as this one.
        EXPECT_NE(error.find("deeper than 256"), std::string::npos) << error;
    }
}

// Reads the bytes unchanged, which binary models need. A file that cannot be opened gives an empty
// string and no error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every public test asset: binary files as they are, JSON documents packed into a GLB. None may
// crash or hang; valid ones load unless they use what we do not read (external files, sparse
// accessors, non-PNG/JPEG images). Most valid ones load (60 of 73 here).
TEST(ModelLoaderTest, PublicTestSuitesNeverCrashAndValidOnesLoad) {
    std::filesystem::path root = std::filesystem::path(ORVANA_SHARED_TESTDATA);
    // The data lies outside the test's own files, so its absence skips the test and does not fail
    // it.
    if (!std::filesystem::exists(root / "gltf-validator"))
        GTEST_SKIP() << "shared test data is absent";
    int files = 0, valid = 0, valid_loaded = 0;
    std::vector<std::string> refused_valid;
    for (const char* suite : {"gltf-validator", "gltf-models"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / suite)) {
            std::string ext = entry.path().extension().string();
            if (ext != ".glb" && ext != ".gltf")
                continue;
            std::string bytes = ReadFile(entry.path());
            // With exceptions off, broken JSON becomes a discarded value and no throw ends the
            // walk. The packed document gets an empty binary part.
            if (ext == ".gltf")
                bytes = testsupport::PackGlb(nlohmann::json::parse(bytes, nullptr, false), "");
            ++files;
            auto start = std::chrono::steady_clock::now();
            std::string error;
            auto tmpl = ModelLoader::LoadGlb(bytes, entry.path().stem().string(), &error);
            // The limit holds for refused files as well, so a slow refusal fails too.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
                << entry.path();
            if (tmpl) {
                engine::World world;
                // A loaded model must also survive being copied into a world, since a fault in the
                // tree might only show there.
                EXPECT_TRUE(world.Instantiate(*tmpl)) << entry.path();
            }
            std::filesystem::path report = entry.path();
            // Appends to the whole file name and keeps its extension: "a.gltf" becomes
            // "a.gltf.report.json".
            report += ".report.json";
            // A file without a report still had to load or be refused in time, but it does not
            // count as valid or invalid.
            if (!std::filesystem::exists(report))
                continue;
            auto verdict = nlohmann::json::parse(ReadFile(report), nullptr, false);
            // The discarded check must come first, because looking up a key in a discarded value
            // throws. Files with reported errors may be refused freely.
            if (verdict.is_discarded() || verdict["issues"]["numErrors"] != 0)
                continue;
            ++valid;
            if (tmpl)
                ++valid_loaded;
            else
                refused_valid.push_back(entry.path().filename().string() + ": " + error);
        }
    }
    // Guards against a walk that finds few or no files, in which the checks inside the loop would
    // pass without testing anything.
    EXPECT_GT(files, 200);
    // The floor is a little below the 60 that load, so a few may change but a broad loss of
    // support fails.
    EXPECT_GE(valid_loaded, 55) << "of " << valid << " valid files";
    for (const auto& why : refused_valid) {
        // External files are never read; documents packed here have no binary chunk; tinygltf
        // refuses index lists without a buffer view and accessor types it does not know.
        bool unsupported = why.find("File not found") != std::string::npos ||
                           why.find("invalid bufferView") != std::string::npos ||
                           why.find("Unsupported `type`") != std::string::npos ||
                           why.find("BIN chunk") != std::string::npos ||
                           why.find("binary size") != std::string::npos ||
                           why.find("sparse") != std::string::npos ||
                           why.find("does not decode") != std::string::npos;
        // A valid file may be refused only for one of the reasons listed above. Any other message
        // fails the test and is printed with the file's name.
        EXPECT_TRUE(unsupported) << why;
    }
    // Keeps both counts in the test's result output, where a slow decline can be seen even while
    // the floor still holds.
    RecordProperty("valid_loaded", valid_loaded);
    RecordProperty("valid", valid);
}

}  // namespace
