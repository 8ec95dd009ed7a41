// Pictures on disk and the small extensions: saving bytes and PNGs, loading them back, a quiet
// toggle change, clone tags and array tails.
#include "src/foundation/orvana_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"
#include "src/foundation/extensions.h"
#include "tests/foundation/temp_data_directory.h"

namespace orvana {
namespace {

using Extender::Extensions;

// Round-trips a small picture through PNG files on disk and checks the toggle, name and array
// helpers. The picture tests compare against a fixed 3 by 2 RGBA texture that is built afresh on
// each call, and each keeps its files in a temporary directory that is removed when the test ends.
// The toggle test needs a World, because toggles and their group are components.
engine::Texture Checker() {
    engine::Texture texture{3, 2, {}};
    for (int i = 0; i < 6; ++i) {
        const unsigned char v = i % 2 ? 255 : 0;
        // Green runs from 0 to 200 in steps of 40, which fits a byte and makes each pixel
        // different, so swapped or mirrored pixels would show. Alpha 200 would reveal a lost alpha
        // channel.
        texture.rgba.insert(texture.rgba.end(), {v, static_cast<unsigned char>(i * 40), 9, 200});
    }
    return texture;
}

TEST(OrvanaHelper, SavesPicturesIntoNewDirectoriesAndLoadsThemBack) {
    testing::TempDataDirectory data;
    // Neither directory exists yet, so the save has to create both.
    const std::string png_path = data.Persistent() + "/SavedThumbnails/deep/scene.png";
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDiskPNG(Checker(), png_path));
    const auto loaded = OrvanaHelper::LoadTextureFromDisk(png_path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    EXPECT_TRUE(loaded->rgba == Checker().rgba);

    // Downloaded bytes are saved as they are.
    const std::string raw_path = data.Persistent() + "/ProfilePicture/profilePicture.png";
    const auto png = engine::ImageCodec::EncodePng(Checker());
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDisk(*png, raw_path));
    EXPECT_EQ(engine::ReadWholeFile(raw_path), *png);
}

TEST(OrvanaHelper, MissingOrDamagedFilesGiveNoTexture) {
    testing::TempDataDirectory data;
    EXPECT_EQ(OrvanaHelper::LoadTextureFromDisk(data.Persistent() + "/none.png"), nullptr);
    const std::string broken = data.Persistent() + "/broken.png";
    // The bytes start with the PNG signature, so a check of the signature alone would accept them;
    // the decoder has to fail on what follows.
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDisk("\x89PNG\r\n\x1a\n truncated", broken));
    EXPECT_EQ(OrvanaHelper::LoadTextureFromDisk(broken), nullptr);
    // A default texture has no pixels to encode, so the save reports failure.
    EXPECT_FALSE(
        OrvanaHelper::SaveTextureToDiskPNG(engine::Texture{}, data.Persistent() + "/e.png"));
    // A directory in the file's place cannot be written.
    std::filesystem::create_directories(data.Persistent() + "/taken.png");
    EXPECT_FALSE(OrvanaHelper::SaveTextureToDisk("bytes", data.Persistent() + "/taken.png"));
}

TEST(Extensions, SafeIsOnSetterChangesTheToggleWithoutItsListenersAndKeepsThem) {
    engine::World world;
    auto* group = world.CreateGameObject("Group")->AddComponent<engine::ToggleGroup>();
    auto* a = world.CreateGameObject("A")->AddComponent<engine::Toggle>();
    auto* b = world.CreateGameObject("B")->AddComponent<engine::Toggle>();
    a->SetGroup(group);
    b->SetGroup(group);
    // Switched on before any listener is attached, so this change is not in heard.
    a->SetIsOn(true);
    std::vector<std::string> heard;
    a->onValueChanged.AddListener([&](bool on) { heard.push_back(on ? "a on" : "a off"); });
    b->onValueChanged.AddListener([&](bool on) { heard.push_back(on ? "b on" : "b off"); });

    // The group turns a off in the usual way, so a's listener does hear it while b's stays quiet.
    Extensions::SafeIsOnSetter(*b, true);
    EXPECT_TRUE(b->IsOn());
    EXPECT_FALSE(a->IsOn()) << "the group still keeps one toggle on";
    EXPECT_EQ(heard, std::vector<std::string>{"a off"}) << "only b's own listeners were detached";
    heard.clear();
    b->SetIsOn(false);
    EXPECT_EQ(heard, std::vector<std::string>{"b off"}) << "b's listeners are back";
}

TEST(Extensions, RemoveCloneTagAndSplice) {
    EXPECT_EQ(Extensions::RemoveCloneTag("Portal(Clone)"), "Portal");
    // Each occurrence is removed, not just one at the end, and the space before "Info" stays.
    EXPECT_EQ(Extensions::RemoveCloneTag("Popup(Clone)(Clone) Info(Clone)"), "Popup Info");
    EXPECT_EQ(Extensions::RemoveCloneTag("Plain"), "Plain");
    const std::vector<int> source = {1, 2, 3, 4};
    EXPECT_EQ(Extensions::Splice(source, 1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(Extensions::Splice(source, 0), source);
    EXPECT_TRUE(Extensions::Splice(source, 4).empty());
    // A start index at or beyond the length gives an empty result instead of reading out of range.
    EXPECT_TRUE(Extensions::Splice(source, 99).empty());
}

}  // namespace
}  // namespace orvana
