// Each sprite is drawn pixel by pixel with about one pixel of smoothing at its edges, so rings
// and badges stay round at any size.
#include "src/screens/screen_sprites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace orvana::screens {

namespace {

// Fills a 4 by 4 picture with one opaque colour. The loop's 16 is the number of pixels, 4 times 4,
// so it must change together with the side or the byte array no longer matches the stated size.
std::shared_ptr<const engine::Texture> DrawSolid(unsigned char r, unsigned char g,
                                                 unsigned char b) {
    auto sprite = std::make_shared<engine::Texture>();
    sprite->width = sprite->height = 4;
    for (int i = 0; i < 16; ++i)
        sprite->rgba.insert(sprite->rgba.end(), {r, g, b, 255});
    return sprite;
}

// Draws a white band between the outer radius and `inner`, leaving only alpha to vary. With size
// 128 and thickness 0.16 the radius is 64, the inner edge 53.76 and the band 10.24 pixels wide.
std::shared_ptr<const engine::Texture> DrawRing(int size, float thickness) {
    auto sprite = std::make_shared<engine::Texture>();
    sprite->width = sprite->height = size;
    // Widening before the multiplication keeps the product out of int range limits. Resizing also
    // zeroes the bytes, though the loops below write each of them.
    sprite->rgba.resize(static_cast<std::size_t>(size) * size * 4);
    const float radius = size / 2.0f;
    const float inner = radius * (1 - thickness);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distances are taken from the pixel's centre, hence the half added to each
            // coordinate; without it the ring would sit half a pixel off centre.
            const float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
            // One pixel of smoothing on either edge of the band.
            const float coverage = std::clamp(std::min(radius - d, d - inner) + 0.5f, 0.0f, 1.0f);
            unsigned char* pixel = &sprite->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            // The colour is white even where alpha ends up 0, so smoothing between neighbouring
            // pixels at the edge blends white with white instead of drawing in a dark fringe.
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<unsigned char>(std::lround(coverage * 255));
        }
    }
    return sprite;
}

// How much of the pixel at (x, y) (0 to 1 across, y down from the top) the badge's mark covers,
// with about one pixel of smoothing at `pixel` (the width of one pixel in those units).
float BadgeMarkCoverage(BadgeMark mark, float x, float y, float pixel) {
    // Turns a distance that is positive inside the shape into coverage: 0 on the outline gives
    // 0.5, half a pixel inside gives 1 and half a pixel outside gives 0.
    auto edge = [pixel](float inside) { return std::clamp(inside / pixel + 0.5f, 0.0f, 1.0f); };
    if (mark == BadgeMark::Info) {
        // The dot has a radius of 0.075. The bar below it is 0.12 wide and runs from y 0.49 to
        // 0.75, its smaller margin deciding how far inside a point lies.
        const float dot = 0.075f - std::hypot(x - 0.5f, y - 0.29f);
        const float bar = std::min(0.06f - std::abs(x - 0.5f), 0.13f - std::abs(y - 0.62f));
        return std::max(edge(dot), edge(bar));
    }
    if (mark == BadgeMark::Check || mark == BadgeMark::Cross) {
        // Strokes 0.1 wide: a check from (0.28, 0.52) down to (0.44, 0.68) and up to (0.74, 0.34);
        // a cross of two diagonals from (0.32, 0.32) to (0.68, 0.68).
        auto stroke = [x, y](float ax, float ay, float bx, float by) {
            // Projects the point onto the stroke and clamps to its ends, which rounds them off.
            // The two ends must differ, as the squared length is the divisor. The result is
            // positive within 0.05 of the line, half the stroke's width.
            const float dx = bx - ax, dy = by - ay;
            const float t =
                std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            return 0.05f - std::hypot(x - (ax + t * dx), y - (ay + t * dy));
        };
        if (mark == BadgeMark::Check)
            return edge(
                std::max(stroke(0.28f, 0.52f, 0.44f, 0.68f), stroke(0.44f, 0.68f, 0.74f, 0.34f)));
        return edge(
            std::max(stroke(0.32f, 0.32f, 0.68f, 0.68f), stroke(0.68f, 0.32f, 0.32f, 0.68f)));
    }
    // A triangle with its corners at (0.38, 0.28), (0.38, 0.72) and (0.74, 0.5).
    const float left = x - 0.38f;
    // Half the triangle's height over its length, about 0.61: how fast the slanted edges close in
    // on the middle line as x nears the tip.
    const float slope = 0.22f / 0.36f;
    // At x 0.56, halfway along, slope times the remaining 0.18 is 0.11, so this is positive for y
    // above 0.39 and the next line for y below 0.61.
    const float upper = (y - 0.5f) + slope * (x - 0.74f) * -1.0f;  // below the upper edge
    const float lower = (0.5f - y) + slope * (x - 0.74f) * -1.0f;  // above the lower edge
    // The two slanted margins are measured vertically; dividing by this length makes them
    // perpendicular distances, so those edges are smoothed as widely as the upright one.
    const float norm = std::sqrt(1 + slope * slope);
    // A point is inside only when it is on the inner side of all three edges, so the smallest
    // margin counts.
    return edge(std::min({left, upper / norm, lower / norm}));
}

// The mark is mixed into the colour channels while alpha comes from the disc alone. The mark is
// therefore opaque white on the disc, and any part of it outside the disc would be invisible.
std::shared_ptr<const engine::Texture> DrawBadge(int size, unsigned char r, unsigned char g,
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
            // The mark works in shares of the badge's width, so the pixel centre is scaled down
            // and the width of one pixel is passed along for the smoothing.
            const float white =
                BadgeMarkCoverage(mark, (x + 0.5f) * pixel, (y + 0.5f) * pixel, pixel);
            unsigned char* out = &sprite->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            const unsigned char base[3] = {r, g, b};
            // Moves each channel towards 255 by the mark's coverage: a base of 100 at coverage 0.5
            // becomes 177.5, stored as 178.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(std::lround(base[c] + (255 - base[c]) * white));
            out[3] = static_cast<unsigned char>(std::lround(disc * 255));
        }
    }
    return sprite;
}

// Signed distances (negative inside) of the shapes icons are drawn from, in units of the icon's
// width, y down from the top.
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by, float width) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Finds the nearest point along the segment, held between its ends, which gives strokes round
    // caps. The ends must not coincide, or this divides zero by zero.
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    // Half the width is taken off to thicken the line. A width of 0 leaves the plain distance,
    // which TriangleDistance uses for its edges.
    return std::hypot(px - t * dx, py - t * dy) - width / 2;
}

// Takes half extents, not full sizes. For a box at 0.5 with half extents of 0.24, the point (0.84,
// 0.5) gives 0.1 and the centre gives -0.24. Callers that subtract a constant from the result grow
// the box by that much and round its corners.
float BoxDistance(float x, float y, float cx, float cy, float hx, float hy) {
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
}

float CircleDistance(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// A triangle with corners a, b, c (any winding).
float TriangleDistance(float x, float y, const float (&p)[6]) {
    float d = 1e9f;
    bool inside = true;
    // Holds the side of the first edge the point does not lie exactly on. The point is inside when
    // the other edges put it on the same side, which is why the winding does not matter.
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        const float ax = p[2 * i], ay = p[2 * i + 1];
        // The remainder closes the outline: for the third edge, indices 6 and 7 wrap to 0 and 1,
        // the first corner.
        const float bx = p[(2 * i + 2) % 6], by = p[(2 * i + 3) % 6];
        d = std::min(d, SegmentDistance(x, y, ax, ay, bx, by, 0));
        const float cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        if (sign == 0)
            sign = cross;
        else if ((cross > 0) != (sign > 0))
            inside = false;
    }
    return inside ? -d : d;
}

// The usual line width as a share of the icon's width, 5.76 pixels in an icon 64 pixels across.
constexpr float kStroke = 0.09f;

// Builds each icon from the distance helpers: `min` joins shapes, `max` with a negated shape cuts
// it out, and `abs` of a distance less half a width turns a filled shape into an outline. Results
// must stay negative inside, since both drawing functions turn the sign into coverage.
float IconDistance(Icon icon, float x, float y) {
    switch (icon) {
        case Icon::Menu:
            return std::min({SegmentDistance(x, y, 0.22f, 0.3f, 0.78f, 0.3f, kStroke),
                             SegmentDistance(x, y, 0.22f, 0.5f, 0.78f, 0.5f, kStroke),
                             SegmentDistance(x, y, 0.22f, 0.7f, 0.78f, 0.7f, kStroke)});
        case Icon::Back:
            return std::min({SegmentDistance(x, y, 0.24f, 0.5f, 0.78f, 0.5f, kStroke),
                             SegmentDistance(x, y, 0.24f, 0.5f, 0.46f, 0.28f, kStroke),
                             SegmentDistance(x, y, 0.24f, 0.5f, 0.46f, 0.72f, kStroke)});
        case Icon::Gallery:
            // The 0.03 rounds the tiles and widens them to 0.14 on each side of their centres. The
            // left ones end at 0.49 and the right ones begin at 0.51, so enlarging them closes the
            // narrow gap.
            return std::min({BoxDistance(x, y, 0.35f, 0.35f, 0.11f, 0.11f) - 0.03f,
                             BoxDistance(x, y, 0.65f, 0.35f, 0.11f, 0.11f) - 0.03f,
                             BoxDistance(x, y, 0.35f, 0.65f, 0.11f, 0.11f) - 0.03f,
                             BoxDistance(x, y, 0.65f, 0.65f, 0.11f, 0.11f) - 0.03f});
        case Icon::Headset: {
            const float body = BoxDistance(x, y, 0.5f, 0.5f, 0.3f, 0.14f) - 0.06f;
            const float lenses = std::min(CircleDistance(x, y, 0.37f, 0.5f, 0.09f),
                                          CircleDistance(x, y, 0.63f, 0.5f, 0.09f));
            // The notch's base at y 0.72 lies below the body's lower edge at 0.7, so the cut opens
            // downwards instead of leaving a thin strip.
            const float nose = TriangleDistance(x, y, {0.44f, 0.72f, 0.56f, 0.72f, 0.5f, 0.58f});
            return std::max(body, -std::min(lenses, nose));
        }
        case Icon::Assessment: {
            // The rounded box reaches 0.3 from the centre, and the outline spreads half a stroke
            // to either side of that edge.
            const float box =
                std::abs(BoxDistance(x, y, 0.5f, 0.5f, 0.26f, 0.26f) - 0.04f) - kStroke / 2;
            const float tick = std::min(SegmentDistance(x, y, 0.36f, 0.5f, 0.46f, 0.61f, kStroke),
                                        SegmentDistance(x, y, 0.46f, 0.61f, 0.66f, 0.39f, kStroke));
            return std::min(box, tick);
        }
        case Icon::Share:
            return std::min({CircleDistance(x, y, 0.3f, 0.5f, 0.1f),
                             CircleDistance(x, y, 0.7f, 0.28f, 0.1f),
                             CircleDistance(x, y, 0.7f, 0.72f, 0.1f),
                             SegmentDistance(x, y, 0.3f, 0.5f, 0.7f, 0.28f, 0.06f),
                             SegmentDistance(x, y, 0.3f, 0.5f, 0.7f, 0.72f, 0.06f)});
        case Icon::Exit: {
            // A ring open at the top, with a bar through the gap.
            const float ring = std::abs(CircleDistance(x, y, 0.5f, 0.54f, 0.24f)) - kStroke / 2;
            // Covers x 0.39 to 0.61 and y 0.14 to 0.46, which takes in the ring's top at y 0.3.
            // The bar is joined after this cut, so it survives inside the gap.
            const float gap = BoxDistance(x, y, 0.5f, 0.3f, 0.11f, 0.16f);
            const float bar = SegmentDistance(x, y, 0.5f, 0.2f, 0.5f, 0.5f, kStroke);
            return std::min(std::max(ring, -gap), bar);
        }
        case Icon::Play:
            return TriangleDistance(x, y, {0.34f, 0.24f, 0.34f, 0.76f, 0.78f, 0.5f}) - 0.02f;
        case Icon::Pause:
            return std::min(BoxDistance(x, y, 0.37f, 0.5f, 0.07f, 0.25f),
                            BoxDistance(x, y, 0.63f, 0.5f, 0.07f, 0.25f)) -
                   0.02f;
        case Icon::Close:
            return std::min(SegmentDistance(x, y, 0.28f, 0.28f, 0.72f, 0.72f, kStroke),
                            SegmentDistance(x, y, 0.72f, 0.28f, 0.28f, 0.72f, kStroke));
        case Icon::Previous:
            return std::min(SegmentDistance(x, y, 0.62f, 0.24f, 0.36f, 0.5f, kStroke * 1.2f),
                            SegmentDistance(x, y, 0.36f, 0.5f, 0.62f, 0.76f, kStroke * 1.2f));
        case Icon::Next:
            return std::min(SegmentDistance(x, y, 0.38f, 0.24f, 0.64f, 0.5f, kStroke * 1.2f),
                            SegmentDistance(x, y, 0.64f, 0.5f, 0.38f, 0.76f, kStroke * 1.2f));
        case Icon::Narration: {
            const float box = BoxDistance(x, y, 0.26f, 0.5f, 0.07f, 0.1f);
            // The cone's tip lies at the centre of the box, so the two overlap and join without a
            // seam.
            const float cone = TriangleDistance(x, y, {0.26f, 0.5f, 0.5f, 0.24f, 0.5f, 0.76f});
            auto wave = [x, y](float r) {
                const float arc = std::abs(CircleDistance(x, y, 0.5f, 0.5f, r)) - 0.03f;
                const float right = 0.5f + 0.02f - x;  // keeps the part right of the cone
                // Limits the arc's height to 0.7 of its radius above and below the middle, 0.182
                // for the wave of radius 0.26, so it stays a short curve.
                const float within = std::abs(y - 0.5f) - r * 0.7f;
                return std::max({arc, right, within});
            };
            return std::min({box, cone, wave(0.14f), wave(0.26f)});
        }
        case Icon::RadioOff:
            return std::abs(CircleDistance(x, y, 0.5f, 0.5f, 0.3f)) - 0.045f;
        case Icon::RadioOn:
            // Uses the same ring as RadioOff, so the outline does not move when a choice is made.
            // The ring's inner edge is at 0.255 and the dot ends at 0.16, leaving a clear gap.
            return std::min(std::abs(CircleDistance(x, y, 0.5f, 0.5f, 0.3f)) - 0.045f,
                            CircleDistance(x, y, 0.5f, 0.5f, 0.16f));
        case Icon::BoxOff:
            return std::abs(BoxDistance(x, y, 0.5f, 0.5f, 0.24f, 0.24f) - 0.05f) - 0.045f;
        case Icon::BoxOn: {
            // A filled box with the tick cut out of it.
            const float box = BoxDistance(x, y, 0.5f, 0.5f, 0.24f, 0.24f) - 0.05f;
            const float tick = std::min(SegmentDistance(x, y, 0.36f, 0.5f, 0.46f, 0.61f, kStroke),
                                        SegmentDistance(x, y, 0.46f, 0.61f, 0.66f, 0.38f, kStroke));
            return std::max(box, -tick);
        }
        case Icon::Zoom:
            // The handle starts at 0.59 because the ring crosses its diagonal at about 0.58, so
            // the two touch.
            return std::min(std::abs(CircleDistance(x, y, 0.44f, 0.44f, 0.2f)) - kStroke / 2,
                            SegmentDistance(x, y, 0.59f, 0.59f, 0.76f, 0.76f, kStroke * 1.3f));
        case Icon::Tick:
            return std::min(SegmentDistance(x, y, 0.26f, 0.52f, 0.43f, 0.69f, kStroke * 1.3f),
                            SegmentDistance(x, y, 0.43f, 0.69f, 0.76f, 0.32f, kStroke * 1.3f));
    }
    // Reached only for a value without a case. A distance of 1 is well outside, so the picture
    // comes out transparent.
    return 1;
}

std::shared_ptr<const engine::Texture> DrawIcon(Icon icon, int size) {
    auto sprite = std::make_shared<engine::Texture>();
    sprite->width = sprite->height = size;
    sprite->rgba.resize(static_cast<std::size_t>(size) * size * 4);
    const float pixel = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = IconDistance(icon, (x + 0.5f) * pixel, (y + 0.5f) * pixel);
            // Distances are negative inside, hence the subtraction: dividing by `pixel` counts in
            // pixels, and a point on the outline gets 0.5.
            const float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
            unsigned char* out = &sprite->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            out[0] = out[1] = out[2] = 255;
            out[3] = static_cast<unsigned char>(std::lround(coverage * 255));
        }
    }
    return sprite;
}

std::shared_ptr<const engine::Texture> DrawIconBadge(Icon icon, unsigned char r, unsigned char g,
                                                     unsigned char b, int size) {
    auto sprite = std::make_shared<engine::Texture>();
    sprite->width = sprite->height = size;
    sprite->rgba.resize(static_cast<std::size_t>(size) * size * 4);
    const float pixel = 1.0f / static_cast<float>(size);
    const unsigned char base[3] = {r, g, b};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) * pixel, v = (y + 0.5f) * pixel;
            const float disc =
                std::clamp(0.5f - CircleDistance(u, v, 0.5f, 0.5f, 0.5f) / pixel, 0.0f, 1.0f);
            // The icon drawn in the disc's middle three fifths.
            const float d = IconDistance(icon, 0.5f + (u - 0.5f) / 0.6f, 0.5f + (v - 0.5f) / 0.6f);
            // Here `d` is in the shrunken icon's units, so 0.6 converts it back to the picture's
            // before it is counted in pixels. Without the factor the smoothing would narrow to 0.6
            // of a pixel.
            const float white = std::clamp(0.5f - d * 0.6f / pixel, 0.0f, 1.0f);
            unsigned char* out = &sprite->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>(std::lround(base[c] + (255 - base[c]) * white));
            out[3] = static_cast<unsigned char>(std::lround(disc * 255));
        }
    }
    return sprite;
}

// Pictures are read-only once drawn, so every world of the process shares one per drawing and
// arguments (composers run on the main thread): a lesson's hundredth marker costs no drawing.
template <typename Draw, typename... Arguments>
std::shared_ptr<const engine::Texture> Shared(Draw draw, Arguments... arguments) {
    // There is one map per combination of drawing signature and argument types, and the key does
    // not include `draw`. A new drawing function must therefore not share its whole signature with
    // another, or the two would return each other's pictures. Entries stay until the process ends.
    static std::map<std::tuple<Arguments...>, std::shared_ptr<const engine::Texture>> drawn;
    // A first request inserts an empty pointer that the next lines fill; later requests with equal
    // arguments find the finished picture.
    auto& sprite = drawn[{arguments...}];
    if (!sprite)
        sprite = draw(arguments...);
    return sprite;
}

}  // namespace

std::shared_ptr<const engine::Texture> SolidSprite(unsigned char r, unsigned char g,
                                                   unsigned char b) {
    return Shared(DrawSolid, r, g, b);
}

std::shared_ptr<const engine::Texture> RingSprite(int size, float thickness) {
    return Shared(DrawRing, size, thickness);
}

std::shared_ptr<const engine::Texture> BadgeSprite(int size, unsigned char r, unsigned char g,
                                                   unsigned char b, BadgeMark mark) {
    return Shared(DrawBadge, size, r, g, b, mark);
}

std::shared_ptr<const engine::Texture> IconSprite(Icon icon, int size) {
    // The size is bounded before it becomes part of the key, so requests for 4 and 8 pixels share
    // one picture.
    return Shared(DrawIcon, icon, std::clamp(size, 8, 512));
}

std::shared_ptr<const engine::Texture> IconBadgeSprite(Icon icon, unsigned char r, unsigned char g,
                                                       unsigned char b, int size) {
    // The size is used as given, and each different size or colour keeps a picture of its own: at
    // 128 pixels that is 128 x 128 x 4 = 65,536 bytes.
    return Shared(DrawIconBadge, icon, r, g, b, size);
}

}  // namespace orvana::screens
