// Pictures on disk: saving bytes and PNGs, loading them back, missing and damaged files.
#include "src/records/texture_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

// Builds a 3 by 2 picture of six pixels, four bytes each. Red alternates between 0 and 255 and
// green rises by 40 (0 to 200, which fits a byte), so no two pixels are alike and swapped rows,
// columns or channels would show. Alpha is 200, so a codec step that dropped or forced it would
// show too.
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
    const std::string png_path = data.Persistent() + "/SavedThumbnails/deep/scene.png";
    // Neither directory of the path has been made by the test, so the save must create both levels
    // itself.
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDiskPNG(Checker(), png_path));
    const auto loaded = OrvanaHelper::LoadTextureFromDisk(png_path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 3);
    EXPECT_EQ(loaded->height, 2);
    // PNG is lossless, so every byte has to come back equal, not merely close.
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
    // The bytes open with the real PNG signature, so the load must fail in decoding and not just
    // on the file's first bytes.
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDisk("\x89PNG\r\n\x1a\n truncated", broken));
    EXPECT_EQ(OrvanaHelper::LoadTextureFromDisk(broken), nullptr);
    EXPECT_FALSE(
        OrvanaHelper::SaveTextureToDiskPNG(engine::Texture{}, data.Persistent() + "/e.png"));
    // A directory in the file's place cannot be written.
    std::filesystem::create_directories(data.Persistent() + "/taken.png");
    EXPECT_FALSE(OrvanaHelper::SaveTextureToDisk("bytes", data.Persistent() + "/taken.png"));
}

// Many pictures read side by side, of sizes that take their decoders different times, come back
// one by one in their order, the unreadable ones as none.
TEST(OrvanaHelper, PicturesReadSideBySideArriveInTheirOrder) {
    testing::TempDataDirectory data;
    std::vector<std::string> paths;
    std::vector<int> widths;
    // The widths identify the pictures: 4, 5, 6, 0, 8, 1024, 10, 0, 12, 1024, 14, 15, where 0
    // stands for no texture.
    for (int i = 0; i < 12; ++i) {
        const std::string path = data.Persistent() + "/p" + std::to_string(i) + ".png";
        paths.push_back(path);
        if (i == 3) {
            widths.push_back(0);  // missing
            continue;
        }
        if (i == 7) {
            ASSERT_TRUE(OrvanaHelper::SaveTextureToDisk("\x89PNG\r\n\x1a\n truncated", path));
            widths.push_back(0);
            continue;
        }
        // The two large pictures are each followed by a small one, which could be decoded first
        // and tempt a reader to deliver out of order.
        const int side = (i == 5 || i == 9) ? 1024 : 4 + i;
        engine::Texture picture{side, side,
                                std::vector<unsigned char>(std::size_t(side) * side * 4, 7)};
        ASSERT_TRUE(OrvanaHelper::SaveTextureToDiskPNG(picture, path));
        widths.push_back(side);
    }
    std::vector<std::size_t> order;
    std::vector<int> got;
    // The vectors are filled without a lock and read straight after the call, so the callbacks
    // must run one at a time and all be done when it returns.
    OrvanaHelper::LoadTexturesFromDisk(
        paths, [&](std::size_t i, std::shared_ptr<engine::Texture> texture) {
            order.push_back(i);
            got.push_back(texture ? texture->width : 0);
        });
    std::vector<std::size_t> expected_order(paths.size());
    for (std::size_t i = 0; i < expected_order.size(); ++i)
        expected_order[i] = i;
    EXPECT_EQ(order, expected_order);
    EXPECT_EQ(got, widths);
    // An empty list must return without calling back even once.
    OrvanaHelper::LoadTexturesFromDisk({}, [](std::size_t, std::shared_ptr<engine::Texture>) {
        ADD_FAILURE() << "nothing to take";
    });
}

}  // namespace
}  // namespace orvana
