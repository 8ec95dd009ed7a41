// Composition of the video parts: the player, controls and audio-track guard inside a flat video
// interaction's template, and on each viewer screen the shared 360 player with its controls,
// speed monitor and connection checker, and the notices the video facades raise.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace orvana {

// The flat video's screen, the front of its interaction's box (16:9, in metres).
inline constexpr engine::Vector2 kFlatVideoScreenSize{1.6f, 0.9f};

struct ViewerScreen;

// Fills the "Youtube Video" child `player` of a flat video template whose root is `root`.
void ComposeFlatVideoPlayer(engine::GameObject& root, engine::GameObject& player);

// The shared 360 player and the video notices; after the placement objects exist. `worldMenu`
// is hidden while a 360 video plays.
void ComposeViewerVideo(engine::World& world, const ViewerScreen& screen,
                        engine::GameObject* worldMenu);

}  // namespace orvana
