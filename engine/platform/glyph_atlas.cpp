// The atlas starts with a white texel and a disc for untextured and rounded shapes; glyphs are
// packed in rows as they are first asked for, and once it is full a new one draws nothing.
#include "engine/platform/glyph_atlas.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {
    pixels_[0] = 255;  // one white texel at the origin for untextured quads
    // The disc sits right of the white texel, in a square of kDiscSize texels with a free texel
    // around it, so that filtering never reaches a glyph.
    constexpr int kOrigin = 2;
    constexpr float kRadius = kDiscSize / 2.0f;
    for (int y = 0; y < kDiscSize; ++y) {
        for (int x = 0; x < kDiscSize; ++x) {
            const float d = std::hypot(x + 0.5f - kRadius, y + 0.5f - kRadius);
            const float alpha = std::clamp(kRadius - d + 0.5f, 0.0f, 1.0f);
            pixels_[static_cast<std::size_t>(kOrigin + y) * kSize + kOrigin + x] =
                static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    disc_ = {static_cast<float>(kOrigin) / kSize, static_cast<float>(kOrigin) / kSize,
             static_cast<float>(kOrigin + kDiscSize) / kSize,
             static_cast<float>(kOrigin + kDiscSize) / kSize};
    pen_y_ = kOrigin + kDiscSize + 2;
    version_ = 1;
}

// The face goes first, because closing the library also destroys the faces still open in it.
GlyphAtlas::~GlyphAtlas() {
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool GlyphAtlas::Load(const std::string& font_file, std::string* error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        if (error)
            *error = "FreeType cannot start";
        return false;
    }
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, font_file.c_str(), 0, &face) != 0) {
        if (error)
            *error = "cannot read the font " + font_file;
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelHeight);
    face_ = face;
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(char32_t code_point) {
    if (auto found = glyphs_.find(code_point); found != glyphs_.end())
        return found->second;
    // The empty entry is made first, so a character that fails to load is cached as blank and not
    // tried again.
    Glyph& glyph = glyphs_[code_point];
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face || FT_Load_Char(face, code_point, FT_LOAD_RENDER) != 0)
        return glyph;
    const FT_GlyphSlot slot = face->glyph;
    const int w = static_cast<int>(slot->bitmap.width);
    const int h = static_cast<int>(slot->bitmap.rows);
    // FreeType counts advances in 64ths of a pixel: 832 is 13 pixels.
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    glyph.bearingX = static_cast<float>(slot->bitmap_left);
    glyph.bearingY = static_cast<float>(slot->bitmap_top);
    // A space, for instance, has an advance but no bitmap.
    if (w == 0 || h == 0)
        return glyph;
    // Glyphs fill rows from left to right, and a new row starts below the tallest glyph of the
    // last. The spare texel between neighbours keeps linear filtering from mixing them.
    if (pen_x_ + w + 1 >= kSize) {
        pen_x_ = 1;
        pen_y_ += row_height_ + 1;
        row_height_ = 0;
    }
    if (pen_y_ + h + 1 >= kSize || w >= kSize - 2)
        return glyph;  // full: the glyph keeps its advance and draws nothing
    for (int row = 0; row < h; ++row) {
        // pitch is the distance between rows in memory and can exceed the width, so only w bytes
        // are copied.
        const unsigned char* source = slot->bitmap.buffer + row * slot->bitmap.pitch;
        std::copy(source, source + w,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(pen_y_ + row) * kSize + pen_x_);
    }
    glyph.width = static_cast<float>(w);
    glyph.height = static_cast<float>(h);
    glyph.u0 = static_cast<float>(pen_x_) / kSize;
    glyph.v0 = static_cast<float>(pen_y_) / kSize;
    glyph.u1 = static_cast<float>(pen_x_ + w) / kSize;
    glyph.v1 = static_cast<float>(pen_y_ + h) / kSize;
    pen_x_ += w + 1;
    row_height_ = std::max(row_height_, h);
    ++version_;
    return glyph;
}

}  // namespace engine
