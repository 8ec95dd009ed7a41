// Image coding: PNG and JPEG bytes to RGBA8 textures, and textures to PNG bytes. Inputs are
// untrusted downloads, so every decoder refuses damaged data with an error text and bounds the
// memory it allocates by the limits below; nothing here throws or aborts on bad input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/render/texture.h"

namespace engine {

class ImageCodec {
public:
    // Images wider or higher than this, or with more pixels than kMaxPixels, are refused before
    // any pixel memory is allocated (kMaxPixels RGBA8 pixels are 256 MiB).
    static constexpr int kMaxDimension = 16384;
    static constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 26;

    // Any PNG (every colour type, bit depth and interlace; palettes and tRNS become alpha;
    // 16-bit samples are scaled to 8) as RGBA8. None, with `error` set when given, for data
    // that is not a whole valid PNG.
    static std::optional<Texture> DecodePng(std::string_view bytes, std::string* error = nullptr);

    // A baseline or progressive JPEG (grey, YCbCr, RGB, CMYK) as RGBA8 with opaque alpha.
    static std::optional<Texture> DecodeJpeg(std::string_view bytes, std::string* error = nullptr);

    // PNG or JPEG, told apart by their signatures.
    static std::optional<Texture> Decode(std::string_view bytes, std::string* error = nullptr);

    // An 8-bit RGBA PNG of the texture; none when the texture is empty, over the limits or its
    // pixel buffer does not match its size.
    static std::optional<std::string> EncodePng(const Texture& texture,
                                                std::string* error = nullptr);

    // The width and height a PNG's header or a JPEG's frame header gives, read without
    // decoding (to budget memory before a decode); none when no header is found. The decoder
    // still checks the whole file.
    static std::optional<std::pair<int, int>> PeekSize(std::string_view bytes);

    static bool LooksLikePng(std::string_view bytes);
    static bool LooksLikeJpeg(std::string_view bytes);
};

}  // namespace engine
