// Decoded pixels as every layer holds them: image decoding, materials, video frames and UI
// sprites share this one small type, so none of them needs the others' headers.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Decoded pixels, RGBA8, rows top to bottom.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    // Raised by whoever rewrites the pixels in place (a video frame), so that a window uploads
    // them again.
    std::uint64_t version = 0;
};

}  // namespace engine
