// Glyphs for drawn text: FreeType renders each code point once into one grey atlas, which the
// renderer uploads when it changed. Where the glyphs go is engine/ui/text_layout.h's, on the
// shared advances of text_measure.h, so the window draws the layout the headless check measures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class GlyphAtlas {
public:
    static constexpr int kSize = 1024;       // atlas width and height in pixels
    static constexpr int kPixelHeight = 48;  // glyphs are rendered at this size and scaled

    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
        float width = 0, height = 0;           // bitmap size, pixels at kPixelHeight
        float bearingX = 0, bearingY = 0;      // offset of the bitmap from the pen
        float advance = 0;
    };

    // A white disc with smoothed edges in the atlas (its corner texels transparent): rounded
    // rectangles draw their corners from its quarters and their middles from its centre.
    struct Region {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float CentreU() const { return (u0 + u1) / 2; }
        float CentreV() const { return (v0 + v1) / 2; }
    };
    static constexpr int kDiscSize = 64;

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Loads the font; false (with `error`) when FreeType cannot read it.
    bool Load(const std::string& font_file, std::string* error);
    bool Loaded() const { return face_ != nullptr; }

    // The glyph of a code point, rendered on first use; a full atlas gives empty glyphs.
    const Glyph& Get(char32_t code_point);
    float LineHeight() const { return kPixelHeight * 1.2f; }
    Region Disc() const { return disc_; }

    // Grey pixels, kSize x kSize, rows top to bottom (the white texel at the origin and the disc
    // are there from the start); the version grows with every change.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    std::uint64_t Version() const { return version_; }

private:
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::uint8_t> pixels_;
    Region disc_;
    int pen_x_ = 1, pen_y_ = 1, row_height_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace engine
