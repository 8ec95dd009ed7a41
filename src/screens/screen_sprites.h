// Sprites the composers draw themselves instead of loading: a solid colour (backgrounds, marks),
// a ring (the progress rings, whose radial fill shows as an arc of it; stand points), round
// badges for the interactions' markers and for marks (a check, a cross), and the white icons of
// the viewer's controls. Each is drawn once per process for its arguments and shared.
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

// The controls' pictures, white on transparent (an image's colour tints them).
enum class Icon {
    Menu,        // three bars
    Back,        // an arrow to the left
    Gallery,     // four tiles
    Headset,     // a pair of goggles
    Assessment,  // a tick in a box
    Share,       // three linked dots
    Exit,        // a switch-off mark
    Play,        // a triangle to the right
    Pause,       // two bars
    Close,       // a cross
    Previous,    // a chevron to the left
    Next,        // a chevron to the right
    Narration,   // a loudspeaker with sound waves
    Tick,        // a tick alone
    RadioOff,    // a ring: a choice of one, not chosen
    RadioOn,     // a ring with a dot: the choice made
    BoxOff,      // an empty box: a choice of several, not chosen
    BoxOn,       // a box with a tick: chosen
    Zoom,        // a magnifying glass
};
// The icon `size` pixels across, edges smoothed.
std::shared_ptr<const engine::Texture> IconSprite(Icon icon, int size = 64);
// The icon in white on a disc of colour (r, g, b), `size` pixels across: a marker's picture.
std::shared_ptr<const engine::Texture> IconBadgeSprite(Icon icon, unsigned char r, unsigned char g,
                                                       unsigned char b, int size = 128);

}  // namespace orvana::screens
