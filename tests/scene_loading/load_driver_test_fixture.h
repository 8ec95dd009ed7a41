// The load driver's test fixture: the viewer screen in a fresh environment, opened on demand, with
// the scene fixture and a small document to load.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/storage/file_io.h"
#include "load_test_environment.h"
#include "src/scene_loading/scene_load_driver.h"

namespace orvana::testing {

using Driver = LoadAssetsFromPersistenceFile;

inline Json FixtureDocument() {
    auto text =
        engine::ReadWholeFile(ORVANA_SOURCE_DIR "/tests/scene_loading/fixtures/Viewer.json");
    EXPECT_TRUE(text.has_value());
    Json tree;
    EXPECT_TRUE(ParseJsonText(text.value_or("{}"), tree));
    return tree;
}

// A small document whose player stands at (x, 0, 0).
inline Json DocumentWithPlayerAt(float x) {
    return Json::parse(R"({"name":"S","uid":"u","player":{"position":{"x":)" + std::to_string(x) +
                       R"(,"y":0,"z":0},"rotation":{"x":0,"y":90,"z":0}}})");
}

inline void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

class LoadDriverTest : public ::testing::Test {
protected:
    // Opens the screen; its load starts in the next frame.
    void Open(std::function<void(Driver&)> configure = {}) {
        ViewerFixtureScreen::Register(world, [this, configure](Driver& driver) {
            driver._onLoadAssetFinished.AddListener([this] { ++completions; });
            if (configure)
                configure(driver);
        });
        world.LoadScene(ViewerFixtureScreen::kName);
        world.Step();
    }
    Driver* Loader() const { return ViewerFixtureScreen::Loader(world); }
    engine::GameObject* Player() const { return world.Find("Player"); }
    bool Finished() const { return Driver::IsFinishLoading(); }
    // The flag is process-wide; the screen's own driver tells when this load has ended.
    bool LoadEnded() const { return Loader() && Loader()->IsFinishedSettingUp(); }

    LoadTestEnvironment env;
    TestWorld world;
    int completions = 0;
};

}  // namespace orvana::testing
