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

}  // namespace orvana::screens
