// A viewer screen as the application composes it, loading one scene from the fake transport:
// the scene document, the archive manifest and the archives it lists (a model, a sky, music),
// built in the test with the engine's archive writer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/assets/archive_cache.h"
#include "engine/assets/archive_writer.h"
#include "engine/assets/asset_archive.h"
#include "src/scene_loading/asset_bundle_loader.h"
#include "src/screens/screens.h"
#include "tests/scene_loading/load_test_environment.h"
#include "tests/support/glb_builder.h"

namespace orvana::testing {

inline std::string ReadFixture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline constexpr const char* kArchiveBase =
    "http://storage.test/orvana-lab/AssetBundles/v1/Android/";

class PlacementTest : public ::testing::Test {
public:
    PlacementTest() {
        engine::ArchiveCache::Reset();
        RegisterScreens(world);
        AddArchive("models/planets/earth", {{"Earth.glb", testsupport::MakeTestModel().Glb()}});
        AddArchive("skies/starfield", {{"starfield.json", R"({"shader": "Skybox/Panoramic"})"}});
        AddArchive("music/calm",
                   {{"calm.mp3", ReadFixture(std::filesystem::path(ORVANA_SOURCE_DIR) /
                                             "tests/engine/fixtures/tone.mp3")}});
    }
    ~PlacementTest() override { engine::ArchiveCache::Reset(); }

    void AddArchive(const std::string& name, std::map<std::string, std::string> entries) {
        engine::ArchiveWriter writer;
        for (auto& [entry, bytes] : entries)
            writer.Add(entry, bytes);
        archives_[name] = writer.Bytes();
    }

    // The archive `name` is answered by `reply` made from its bytes (a slow or failing download).
    void ReplyWith(const std::string& name,
                   std::function<engine::FakeReply(const std::string& bytes)> reply) {
        replies_[name] = std::move(reply);
    }

    // Serves the manifest and every archive (each `times` times), and the document.
    void Serve(const nlohmann::json& document, int times = engine::FakeTransport::kAlways) {
        engine::AssetBundleManifest manifest;
        engine::ArchiveWriter manifestArchive;
        for (const auto& [name, bytes] : archives_) {
            manifest.Add(name, engine::AssetBundleManifest::VersionHashOf(bytes));
            auto custom = replies_.find(name);
            env.fake->ReplyToUrl(
                kArchiveBase + name,
                custom != replies_.end() ? custom->second(bytes) : engine::FakeReply::Ok(bytes),
                times);
        }
        manifestArchive.Add("assetbundlemanifest.json", manifest.ToJson());
        env.fake->ReplyToUrl(std::string(kArchiveBase) + "Android",
                             engine::FakeReply::Ok(manifestArchive.Bytes()), times);
        env.fake->ReplyToPrefix("http://storage.test/orvana-lab/UserData/",
                                engine::FakeReply::Ok(document.dump()), times);
    }

    // Opens the viewer screen and runs it until the load ends or a dialog shows.
    bool Load(bool offline = false, int maxFrames = 600) {
        LoadTestEnvironment::ChooseScene("Lesson", "teacher", offline);
        return Open(world, maxFrames);
    }
    // The same on another world (a later run).
    bool Open(TestWorld& target, int maxFrames = 600) {
        target.LoadScene("SceneLoader");
        target.StepFrames(2);  // the switch, then the driver's start clears the finish flag
        return target.StepUntil(
            [&] {
                return LoadAssetsFromPersistenceFile::IsFinishLoading() ||
                       env.dialogs->Current() != nullptr;
            },
            maxFrames);
    }

    std::size_t RequestsTo(const std::string& archive) const {
        return env.fake->RequestsTo(kArchiveBase + archive).size();
    }

    static nlohmann::json Document(nlohmann::json assets) {
        return {{"name", "Lesson"}, {"uid", "scn-1"}, {"assets", std::move(assets)}};
    }
    static nlohmann::json Earth(int id = 201, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json object = {{"id", id},
                                 {"name", "Earth"},
                                 {"sourcePath", "Models/Planets/Earth.prefab"},
                                 {"position", {{"x", 1}, {"y", 2}, {"z", 3}}},
                                 {"rotation", {{"x", 0}, {"y", 90}, {"z", 0}}},
                                 {"scale", {{"x", 2}, {"y", 2}, {"z", 2}}}};
        object.update(extra);
        return object;
    }

    LoadTestEnvironment env;
    TestWorld world;

private:
    std::map<std::string, std::string> archives_;
    std::map<std::string, std::function<engine::FakeReply(const std::string&)>> replies_;
};

}  // namespace orvana::testing
