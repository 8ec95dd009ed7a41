// The one visual language of the overlay and world-space canvases: every colour, font size,
// control size, radius and spacing the screens are composed with lives here, so that a screen
// looks like its neighbours and the layout check holds them all to the same rules.
//
// Sizes are reference units: on an overlay one unit is one pixel of a 1280 x 720 window (scaled
// with the window, ui_layout.h); on a world-space canvas one unit is 1 cm times the canvas's scale.
//
// Index: colours; state tints; type sizes; control sizes; spacing and radii; world-space
// canvases; the layout rules.
#pragma once

#include "engine/core/math.h"

namespace engine::ui_style {

// --- colours
inline constexpr Color kScreen{0.10f, 0.10f, 0.12f, 1};         // behind every screen
inline constexpr Color kSurface{0.16f, 0.17f, 0.21f, 0.97f};    // panels and cards
inline constexpr Color kSurfaceRaised{0.23f, 0.24f, 0.30f, 1};  // tiles, boxes, quiet buttons
inline constexpr Color kScrim{0, 0, 0, 0.62f};                  // behind a modal panel
inline constexpr Color kPrimary{0.15f, 0.47f, 0.90f, 1};        // the main action of a panel
inline constexpr Color kDanger{0.82f, 0.26f, 0.24f, 1};         // refusals, sign out
inline constexpr Color kSuccess{0.20f, 0.64f, 0.38f, 1};        // confirmations, a right answer
inline constexpr Color kWarning{0.94f, 0.63f, 0.13f, 1};        // the offline mark
inline constexpr Color kText{0.96f, 0.96f, 0.97f, 1};
inline constexpr Color kTextMuted{0.70f, 0.72f, 0.78f, 1};  // captions, hints
inline constexpr Color kTextOnLight{0.10f, 0.11f, 0.14f, 1};
inline constexpr Color kFocus{1.0f, 0.8f, 0.1f, 1};          // the keyboard focus frame
inline constexpr Color kTrack{1, 1, 1, 0.18f};               // progress tracks, page dots not shown
inline constexpr Color kReticle{1, 1, 1, 0.9f};              // the gaze mark
inline constexpr Color kReticleHover{0.35f, 0.8f, 1.0f, 1};  // over something interactive

// --- state tints, multiplied with a control's colour
inline constexpr Color kHoveredTint{1.18f, 1.18f, 1.18f, 1};
inline constexpr Color kPressedTint{0.76f, 0.76f, 0.76f, 1};
inline constexpr Color kSelectedTint{1.08f, 1.08f, 1.08f, 1};
inline constexpr Color kDisabledTint{0.6f, 0.6f, 0.6f, 0.55f};

// --- type sizes
inline constexpr float kTitleFontSize = 28;
inline constexpr float kHeadingFontSize = 22;
inline constexpr float kBodyFontSize = 18;
inline constexpr float kCaptionFontSize = 16;
inline constexpr float kButtonFontSize = 18;
// The smallest size a fitted text may shrink to (still readable at 1280 x 720).
inline constexpr float kMinFontSize = 16;

// --- control sizes
inline constexpr float kControlHeight = 48;  // buttons, the default
inline constexpr float kMinControlSize = 44;
inline constexpr float kButtonWidth = 240;
inline constexpr float kDigitBoxWidth = 56;
inline constexpr float kDigitBoxHeight = 64;
inline constexpr float kMarkSize = 28;  // a check or a cross beside a line, a choice's mark
inline constexpr float kTileWidth = 220;
inline constexpr float kTileHeight = 180;
inline constexpr float kTileCaptionHeight = 48;
inline constexpr float kPageDotSize = 12;
inline constexpr float kProgressBarHeight = 10;
inline constexpr float kProgressRingSize = 120;
inline constexpr float kBadgeHeight = 30;
inline constexpr float kSpinnerSize = 36;
inline constexpr float kTabHeight = 48;

// --- spacing and radii
inline constexpr float kPadding = 24;  // inside a panel, to its content
inline constexpr float kSpacing = 12;  // between neighbours
inline constexpr float kPanelRadius = 16;
inline constexpr float kControlRadius = 10;
inline constexpr float kFocusWidth = 3;

// --- world-space canvases: one of this scale, kReadingDistance metres from the eye, shows a
// unit as one pixel of a 1280 x 720 view through the 60-degree lens (2 tan 30 deg x 2 m over
// 720 px is 3.2 mm a pixel, and a unit is 1 cm times the scale), so a panel composed with the
// sizes above reads there as it does on an overlay; nearer it grows, farther it shrinks.
inline constexpr float kReadingDistance = 2.0f;
inline constexpr float kWorldCanvasScale = 0.3208f;
// The scale of a world-space canvas `distance` metres from the eye that reads as one of
// kWorldCanvasScale does at kReadingDistance.
constexpr float WorldCanvasScaleAt(float distance) {
    return kWorldCanvasScale * distance / kReadingDistance;
}

// --- the layout rules the check holds every shown screen to, in view pixels
inline constexpr float kMinTextPixels = 16;
inline constexpr float kMinControlPixels = 44;

}  // namespace engine::ui_style
