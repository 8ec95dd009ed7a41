// Sprites the composers draw themselves instead of loading: a solid colour (backgrounds, marks)
// and a ring (the progress rings, whose radial fill shows as an arc of it).
#pragma once

#include <memory>

#include "engine/ui/ui.h"

namespace orvana::screens {

std::shared_ptr<const engine::Texture> SolidSprite(unsigned char r, unsigned char g,
                                                   unsigned char b);
// A white ring `size` pixels across whose band is `thickness` of its radius (0 to 1), edges
// smoothed; transparent inside and outside.
std::shared_ptr<const engine::Texture> RingSprite(int size, float thickness);

}  // namespace orvana::screens
