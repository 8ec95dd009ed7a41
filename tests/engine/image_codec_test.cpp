// Image coding: the PNG test suite (every valid file decodes, every corrupt one is refused),
// PNG and JPEG round trips, and the size limits that bound memory before pixels are allocated.
#include "engine/image/image_codec.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/file_io.h"

namespace {

using engine::ImageCodec;
using engine::Texture;
namespace fs = std::filesystem;

// The build supplies the base folder as a macro. The suite may be absent, in which case the tests
// that need it skip themselves.
const fs::path kSuite = fs::path(ORVANA_SHARED_TESTDATA) / "pngsuite";

// A file that cannot be read becomes an empty string, which the decoder refuses, so a missing file
// shows up as a failed decode under its name.
std::string ReadSuiteFile(const std::string& name) {
    return engine::ReadWholeFile(kSuite / name).value_or("");
}

// An empty list means that there is no suite. The names are sorted because directory iteration has
// no fixed order and failures should appear in the same order on each run.
std::vector<std::string> SuiteFiles() {
    std::vector<std::string> names;
    if (!fs::is_directory(kSuite))
        return names;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Red grows with x and green with y, each from 0 to 255: a width of 4 gives the reds 0, 85, 170
// and 255. The two axes differ, so swapped rows and columns would show. The max with 1 prevents a
// division by zero for a side of one pixel.
Texture Gradient(int width, int height) {
    Texture texture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture.rgba.push_back(static_cast<unsigned char>(x * 255 / std::max(1, width - 1)));
            texture.rgba.push_back(static_cast<unsigned char>(y * 255 / std::max(1, height - 1)));
            // The cast keeps the low eight bits. In the 64 x 33 picture x + y reaches 95, and 665
            // becomes 153; the 16 x 8 picture peaks at 154 and stays smooth, which suits the JPEG
            // comparison.
            texture.rgba.push_back(static_cast<unsigned char>((x + y) * 7));
            texture.rgba.push_back(static_cast<unsigned char>(255 - x * 3));
        }
    }
    return texture;
}

// Compresses RGB pixels (or one grey channel) with libjpeg directly, as a camera would.
std::string EncodeJpeg(const Texture& texture, bool grey) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and sets pointer and size for good only when
    // compression finishes. The buffer then belongs to this function.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(texture.width);
    info.image_height = static_cast<JDIMENSION>(texture.height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Must follow the input colour space, from which it derives the file's own colour space, and
    // precede the quality call, whose tables it would otherwise overwrite.
    jpeg_set_defaults(&info);
    // Top quality keeps the loss small enough for the comparison with the source.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row;
    for (int y = 0; y < texture.height; ++y) {
        row.clear();
        for (int x = 0; x < texture.width; ++x) {
            // Four bytes per pixel. The product is formed as size_t from its first factor, so it
            // does not pass through int.
            const unsigned char* p = &texture.rgba[(std::size_t(y) * texture.width + x) * 4];
            if (grey) {
                // Grey means the red channel alone, not a weighted mix; the decoding test compares
                // against red for that reason.
                row.push_back(p[0]);
            } else {
                row.insert(row.end(), p, p + 3);
            }
        }
        // Taken after the row is filled, since push_back and insert may move the vector's storage.
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    // Copied out before the buffer is freed below.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// A PNG whose header claims another size, with its checksum fixed so only the size is wrong.
std::string WithClaimedSize(std::string png, std::uint32_t width, std::uint32_t height) {
    // Writes a number with its highest byte first, as PNG stores it: 10000 becomes 00 00 27 10.
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    };
    // After the 8-byte signature come 4 bytes of chunk length and 4 of chunk type, so the width
    // stands at 16 and the height at 20.
    put(16, width);
    put(20, height);
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);  // "IHDR" + 13 bytes
    // The checksum covers the chunk type and data, bytes 12 to 28, and is stored right behind them
    // at 29.
    put(29, static_cast<std::uint32_t>(crc));
    return png;
}

TEST(ImageCodec, DecodesEveryValidImageOfThePngSuite) {
    const auto names = SuiteFiles();
    if (names.empty())
        GTEST_SKIP() << "PNG test suite not found at " << kSuite;
    int decoded = 0;
    for (const std::string& name : names) {
        // Names that begin with x are the corrupt files, which have a test of their own below.
        if (name[0] == 'x')
            continue;
        std::string error;
        const std::string bytes = ReadSuiteFile(name);
        const auto texture = ImageCodec::Decode(bytes, &error);
        ASSERT_TRUE(texture) << name << ": " << error;
        EXPECT_EQ(ImageCodec::PeekSize(bytes), std::make_pair(texture->width, texture->height))
            << name << ": the header read without decoding";
        EXPECT_EQ(texture->rgba.size(), std::size_t(texture->width) * texture->height * 4) << name;
        // "sNN..." files are NN x NN, three "cd..." files have other shapes, the rest 32 x 32.
        static const std::map<std::string, std::pair<int, int>> other_shapes = {
            {"cdfn2c08.png", {8, 32}}, {"cdhn2c08.png", {32, 8}}, {"cdsn2c08.png", {8, 8}}};
        std::pair<int, int> expected{32, 32};
        // The two digits after the s give the side: "s07..." is 7 x 7. The cast is needed because
        // isdigit is undefined for negative char values.
        if (name[0] == 's' && std::isdigit(static_cast<unsigned char>(name[1]))) {
            const int side = std::stoi(name.substr(1, 2));
            expected = {side, side};
        } else if (auto it = other_shapes.find(name); it != other_shapes.end()) {
            expected = it->second;
        }
        if (name != "PngSuite.png") {
            EXPECT_EQ(std::make_pair(texture->width, texture->height), expected) << name;
        }
        ++decoded;
    }
    // Keeps a nearly empty folder from passing as a full run.
    EXPECT_GT(decoded, 150);
}

TEST(ImageCodec, InterlacedImagesMatchTheirPlainTwinsPixelForPixel) {
    if (SuiteFiles().empty())
        GTEST_SKIP() << "PNG test suite not found at " << kSuite;
    for (const std::string& plain : SuiteFiles()) {
        if (plain.rfind("basn", 0) != 0)
            continue;
        // The twins differ in the fourth letter only: "basn0g01.png" pairs with "basi0g01.png". A
        // missing twin reads as empty and fails the assertion below.
        const std::string interlaced = "basi" + plain.substr(4);
        const auto a = ImageCodec::DecodePng(ReadSuiteFile(plain));
        const auto b = ImageCodec::DecodePng(ReadSuiteFile(interlaced));
        ASSERT_TRUE(a && b) << plain;
        EXPECT_TRUE(a->rgba == b->rgba) << plain << " vs " << interlaced;
    }
}

TEST(ImageCodec, ExpandsPalettesGreyAndTransparency) {
    if (SuiteFiles().empty())
        GTEST_SKIP() << "PNG test suite not found at " << kSuite;
    struct Case {
        std::string file;
        bool some_transparent;
    };
    for (const Case& c :
         {Case{"tbbn3p08.png", true}, Case{"tp1n3p08.png", true}, Case{"tbbn0g04.png", true},
          Case{"basn3p08.png", false}, Case{"basn0g16.png", false}}) {
        const auto texture = ImageCodec::DecodePng(ReadSuiteFile(c.file));
        ASSERT_TRUE(texture) << c.file;
        bool transparent = false;
        // Alpha is the fourth byte of each pixel, so the walk goes 3, 7, 11 and so on. Only fully
        // transparent pixels count, not half-transparent ones.
        for (std::size_t i = 3; i < texture->rgba.size(); i += 4)
            transparent |= texture->rgba[i] == 0;
        EXPECT_EQ(transparent, c.some_transparent) << c.file;
    }
    // One-bit grey is black and white only, written as equal RGB channels.
    const auto bits = ImageCodec::DecodePng(ReadSuiteFile("basn0g01.png"));
    ASSERT_TRUE(bits);
    for (std::size_t i = 0; i < bits->rgba.size(); i += 4) {
        ASSERT_TRUE(bits->rgba[i] == 0 || bits->rgba[i] == 255);
        ASSERT_EQ(bits->rgba[i], bits->rgba[i + 1]);
        ASSERT_EQ(bits->rgba[i], bits->rgba[i + 2]);
    }
}

TEST(ImageCodec, RefusesEveryCorruptImageOfThePngSuite) {
    const auto names = SuiteFiles();
    if (names.empty())
        GTEST_SKIP() << "PNG test suite not found at " << kSuite;
    int refused = 0;
    for (const std::string& name : names) {
        if (name[0] != 'x')
            continue;
        std::string error;
        EXPECT_FALSE(ImageCodec::Decode(ReadSuiteFile(name), &error)) << name;
        // A refusal must also give a reason, not just an empty result.
        EXPECT_FALSE(error.empty()) << name;
        ++refused;
    }
    EXPECT_GT(refused, 10);
}

TEST(ImageCodec, RefusesTruncatedAndOversizedPngsBeforeAllocating) {
    const auto png = ImageCodec::EncodePng(Gradient(4, 4));
    ASSERT_TRUE(png);
    // The cuts leave the bare signature, a header without its height, a header with little after
    // it, and a file short of 13 bytes. The closing IEND chunk takes 12, so the last cut also
    // damages the chunk before it.
    for (std::size_t cut : {std::size_t(8), std::size_t(20), std::size_t(40), png->size() - 13}) {
        EXPECT_FALSE(ImageCodec::DecodePng(png->substr(0, cut))) << "cut at " << cut;
    }
    struct Case {
        std::uint32_t width, height;
    };
    // Too wide, too high, too large in all (10000 x 10000 would need 400 million bytes as RGBA),
    // and a side of zero.
    for (const Case c : {Case{20000, 1}, Case{1, 20000}, Case{10000, 10000}, Case{0, 4}}) {
        std::string error;
        EXPECT_FALSE(ImageCodec::DecodePng(WithClaimedSize(*png, c.width, c.height), &error))
            << c.width << "x" << c.height;
        EXPECT_FALSE(error.empty());
    }
    // Rewrites the true size, which shows that the refusals above come from the claimed sizes and
    // not from a wrong checksum.
    EXPECT_TRUE(ImageCodec::DecodePng(WithClaimedSize(*png, 4, 4))) << "the patch itself is sound";
}

TEST(ImageCodec, PngEncodingRoundTripsExactly) {
    // One pixel, an odd shape and a larger one, all with varying alpha except the first.
    for (const Texture& texture : {Gradient(1, 1), Gradient(7, 3), Gradient(64, 33)}) {
        const auto png = ImageCodec::EncodePng(texture);
        ASSERT_TRUE(png);
        const auto back = ImageCodec::Decode(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, texture.width);
        EXPECT_EQ(back->height, texture.height);
        EXPECT_TRUE(back->rgba == texture.rgba);
    }
    std::string error;
    // A 2 x 2 picture needs 16 bytes of RGBA, and this one has 15.
    EXPECT_FALSE(ImageCodec::EncodePng(Texture{2, 2, std::vector<unsigned char>(15)}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ImageCodec::EncodePng(Texture{}));
}

TEST(ImageCodec, JpegDecodesColourAndGreyCloseToTheSource) {
    const Texture source = Gradient(16, 8);
    for (bool grey : {false, true}) {
        const std::string jpeg = EncodeJpeg(source, grey);
        const auto texture = ImageCodec::Decode(jpeg);
        ASSERT_TRUE(texture) << (grey ? "grey" : "colour");
        ASSERT_EQ(texture->width, 16);
        ASSERT_EQ(texture->height, 8);
        EXPECT_EQ(ImageCodec::PeekSize(jpeg), std::make_pair(16, 8));
        int worst = 0;
        for (std::size_t i = 0; i < texture->rgba.size(); i += 4) {
            for (int channel = 0; channel < 3; ++channel) {
                // For grey, all three decoded channels are compared with the source's red, the one
                // channel that was encoded.
                const int expected = source.rgba[i + (grey ? 0 : channel)];
                worst = std::max(worst, std::abs(texture->rgba[i + channel] - expected));
            }
            // JPEG stores no alpha, so the decoded picture is opaque whatever alpha the source
            // had.
            ASSERT_EQ(texture->rgba[i + 3], 255);
        }
        // The coding is lossy, so the largest difference in a channel is bounded instead of being
        // required to be zero.
        EXPECT_LE(worst, 24) << (grey ? "grey" : "colour");
    }
}

TEST(ImageCodec, NoSizeIsReadFromWhatHoldsNoHeader) {
    const std::string jpeg = EncodeJpeg(Gradient(16, 16), false);
    const std::string png = *ImageCodec::EncodePng(Gradient(16, 16));
    // The PNG is cut at 20 bytes, after the width but before the height. The last two JPEG
    // openings hold a scan with no frame header before it, and a segment whose length of 0 is
    // below the 2 bytes of the length field itself. Their size is passed explicitly because a zero
    // byte would otherwise end the string.
    for (const std::string& bytes :
         {std::string(), std::string("not a picture"), png.substr(0, 20), jpeg.substr(0, 3),
          jpeg.substr(0, 40), std::string("\xff\xd8\xff\xda\x00\x02", 6),
          std::string("\xff\xd8\xff\xe0\x00\x00", 6)})
        EXPECT_EQ(ImageCodec::PeekSize(bytes), std::nullopt) << bytes.size() << " bytes";
}

TEST(ImageCodec, RefusesDamagedJpegs) {
    const std::string jpeg = EncodeJpeg(Gradient(16, 16), false);
    std::string garbled = jpeg;
    // Flips bits in every third byte from 20 up to 200. The opening marker stays intact, so the
    // data still looks like a JPEG and fails only further in.
    for (std::size_t i = 20; i < 200 && i < garbled.size(); i += 3)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5a);
    // The truncated case matters because libjpeg's own memory source merely warns when data ends
    // early and fills in the rest; the decoder has to turn that into a refusal.
    const std::map<std::string, std::string> cases = {
        {"truncated", jpeg.substr(0, jpeg.size() / 2)},
        {"header only", jpeg.substr(0, 4)},
        {"garbled header", garbled},
        {"not an image", "\xff\xd8\xff plain text"},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(ImageCodec::Decode(bytes, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

}  // namespace
