// Sprites the composers draw themselves instead of loading: a solid colour (backgrounds, marks),
// a ring (the progress rings, whose radial fill shows as an arc of it; stand points) and round
// badges for the interactions' markers and for marks (a check, a cross).
#pragma once

#include <memory>

#include "engine/ui/ui.h"

namespace orvana::screens {

std::shared_ptr<const engine::Texture> SolidSprite(unsigned char r, unsigned char g,
                                                   unsigned char b);
// A white ring `size` pixels across whose band is `thickness` of its radius (0 to 1), edges
// smoothed; transparent inside and outside.
std::shared_ptr<const engine::Texture> RingSprite(int size, float thickness);

enum class BadgeMark { Info, Play, Check, Cross };
// A disc of colour (r, g, b) `size` pixels across with a white mark: "i" for information, a
// triangle pointing right for a video, a check for what is there or chosen, a cross for what is
// missing; edges smoothed, transparent outside the disc.
std::shared_ptr<const engine::Texture> BadgeSprite(int size, unsigned char r, unsigned char g,
                                                   unsigned char b, BadgeMark mark);

}  // namespace orvana::screens
