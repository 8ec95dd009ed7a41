// Each sprite is drawn pixel by pixel with about one pixel of smoothing at its edges, so rings
// and badges stay round at any size.
#include "src/screens/screen_sprites.h"

#include <algorithm>
#include <cmath>

namespace orvana::screens {

std::shared_ptr<const engine::Texture> SolidSprite(unsigned char r, unsigned char g,
                                                   unsigned char b) {
    auto sprite = std::make_shared<engine::Texture>();
    sprite->width = sprite->height = 4;
    for (int i = 0; i < 16; ++i)
        sprite->rgba.insert(sprite->rgba.end(), {r, g, b, 255});
    return sprite;
}

std::shared_ptr<const engine::Texture> RingSprite(int size, float thickness) {
    auto sprite = std::make_shared<engine::Texture>();
    sprite->width = sprite->height = size;
    sprite->rgba.resize(static_cast<std::size_t>(size) * size * 4);
    const float radius = size / 2.0f;
    const float inner = radius * (1 - thickness);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
            // One pixel of smoothing on either edge of the band.
            const float coverage = std::clamp(std::min(radius - d, d - inner) + 0.5f, 0.0f, 1.0f);
            unsigned char* pixel = &sprite->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<unsigned char>(std::lround(coverage * 255));
        }
    }
    return sprite;
}

namespace {

// How much of the pixel at (x, y) (0 to 1 across, y down from the top) the badge's mark covers,
// with about one pixel of smoothing at `pixel` (the width of one pixel in those units).
float BadgeMarkCoverage(BadgeMark mark, float x, float y, float pixel) {
    auto edge = [pixel](float inside) { return std::clamp(inside / pixel + 0.5f, 0.0f, 1.0f); };
    if (mark == BadgeMark::Info) {
        const float dot = 0.075f - std::hypot(x - 0.5f, y - 0.29f);
        const float bar = std::min(0.06f - std::abs(x - 0.5f), 0.13f - std::abs(y - 0.62f));
        return std::max(edge(dot), edge(bar));
    }
    // A triangle with its corners at (0.38, 0.28), (0.38, 0.72) and (0.74, 0.5).
    const float left = x - 0.38f;
    const float slope = 0.22f / 0.36f;
    const float upper = (y - 0.5f) + slope * (x - 0.74f) * -1.0f;  // below the upper edge
    const float lower = (0.5f - y) + slope * (x - 0.74f) * -1.0f;  // above the lower edge
    const float norm = std::sqrt(1 + slope * slope);
    return edge(std::min({left, upper / norm, lower / norm}));
}

}  // namespace

std::shared_ptr<const engine::Texture> BadgeSprite(int size, unsigned char r, unsigned char g,
                                                   unsigned char b, BadgeMark mark) {
    auto sprite = std::make_shared<engine::Texture>();
    sprite->width = sprite->height = size;
    sprite->rgba.resize(static_cast<std::size_t>(size) * size * 4);
    const float radius = size / 2.0f;
    const float pixel = 1.0f / static_cast<float>(size);
    // Rows from the top of the picture, as textures hold them.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
            const float disc = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            const float white =
                BadgeMarkCoverage(mark, (x + 0.5f) * pixel, (y + 0.5f) * pixel, pixel);
            unsigned char* out = &sprite->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            const unsigned char base[3] = {r, g, b};
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(std::lround(base[c] + (255 - base[c]) * white));
            out[3] = static_cast<unsigned char>(std::lround(disc * 255));
        }
    }
    return sprite;
}

}  // namespace orvana::screens
