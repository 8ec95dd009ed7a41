// Fuzz target: the PNG and JPEG decoders on their own. A decoded picture has the pixels its size
// promises, within the decoders' limits, and what the PNG encoder writes of it decodes the same;
// the size its header gives without decoding is the decoded one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/image/image_codec.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckPicture(const std::optional<engine::Texture>& picture, const std::string& error) {
    if (!picture) {
        Require(!error.empty());
        return;
    }
    using engine::ImageCodec;
    Require(picture->width > 0 && picture->height > 0);
    Require(picture->width <= ImageCodec::kMaxDimension &&
            picture->height <= ImageCodec::kMaxDimension);
    const auto pixels = std::uint64_t(picture->width) * std::uint64_t(picture->height);
    Require(pixels <= ImageCodec::kMaxPixels && picture->rgba.size() == pixels * 4);
    // Writing a large picture again would only slow the run down.
    if (pixels > (1u << 20))
        return;
    const auto png = ImageCodec::EncodePng(*picture);
    Require(png.has_value());
    const auto again = ImageCodec::DecodePng(*png);
    Require(again && again->width == picture->width && again->rgba == picture->rgba);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using engine::ImageCodec;
    // The size read from the header alone is the decoded picture's whenever both are there.
    const auto peeked = ImageCodec::PeekSize(bytes);
    std::string error;
    const auto png = ImageCodec::DecodePng(bytes, &error);
    CheckPicture(png, error);
    Require(!png || peeked == std::make_pair(png->width, png->height));
    error.clear();
    const auto jpeg = ImageCodec::DecodeJpeg(bytes, &error);
    CheckPicture(jpeg, error);
    Require(!jpeg || !peeked || peeked == std::make_pair(jpeg->width, jpeg->height));
    return 0;
}
