// Pictures on disk: saving bytes and PNGs, loading them back, missing and damaged files.
#include "src/records/texture_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

// A 3 by 2 picture of 24 bytes in which no two pixels are alike: red alternates between 0 and 255,
// green climbs by 40 from 0 to 200, and blue and alpha stay at 9 and 200. The unequal sides make
// swapped dimensions show, and since two calls give the same picture, tests compare against a
// fresh one.
engine::Texture Checker() {
    engine::Texture texture{3, 2, {}};
    for (int i = 0; i < 6; ++i) {
        const unsigned char v = i % 2 ? 255 : 0;
        texture.rgba.insert(texture.rgba.end(), {v, static_cast<unsigned char>(i * 40), 9, 200});
    }
    return texture;
}

TEST(OrvanaHelper, SavesPicturesIntoNewDirectoriesAndLoadsThemBack) {
    testing::TempDataDirectory data;
    // Two nested folders that the test does not create, so the save passes only if it makes them.
    const std::string png_path = data.Persistent() + "/SavedThumbnails/deep/scene.png";
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDiskPNG(Checker(), png_path));
    const auto loaded = OrvanaHelper::LoadTextureFromDisk(png_path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    // PNG is lossless, so the bytes must match exactly, the alpha of 200 included.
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
    // A PNG signature with no chunks after it: saving does not inspect the bytes, so the damage
    // shows only on loading.
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDisk("\x89PNG\r\n\x1a\n truncated", broken));
    EXPECT_EQ(OrvanaHelper::LoadTextureFromDisk(broken), nullptr);
    EXPECT_FALSE(
        OrvanaHelper::SaveTextureToDiskPNG(engine::Texture{}, data.Persistent() + "/e.png"));
    // A directory in the file's place cannot be written.
    std::filesystem::create_directories(data.Persistent() + "/taken.png");
    EXPECT_FALSE(OrvanaHelper::SaveTextureToDisk("bytes", data.Persistent() + "/taken.png"));
}

}  // namespace
}  // namespace orvana
