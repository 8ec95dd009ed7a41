// The layout check: what a person reads and presses on the shown UI of one view, measured the way
// the window draws it, and the faults a finished screen must not have. Every shown text lies
// inside its panel and on the view, uncut and unbroken; no two shown texts overlap, none is partly
// covered; text is at least ui_style::kMinTextPixels high; every shown control is at least
// ui_style::kMinControlPixels in both directions.
//
// A text's panel is its nearest ancestor that draws a background (an image or a picture), else its
// canvas (the whole view for an overlay). Hidden things are left out: a subtree that is inactive
// or see-through, an element wholly covered by a later opaque one, a world-space element behind
// the eye or whose middle lies outside the view (the student looks elsewhere). Overlay texts are
// compared with each other; world-space ones with the others of their canvas.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_layout.h"

namespace engine {

struct LayoutView {
    std::string name;  // "1280x720", "eye of 1280x720"
    float width = 1280, height = 720;
};

// The views a screen is checked in: the window at 1280 x 720 and at 1920 x 1080, or, while the
// headset view is on (`stereo`), one eye of each.
std::vector<LayoutView> LayoutViewsFor(bool stereo);

// Rectangles are view pixels from the bottom-left, y up, as the engine's screen coordinates.
struct LaidOutText {
    const GameObject* object = nullptr;
    std::string path;  // object names from the canvas down, joined by "/"
    std::string text;  // as shown: rich-text tags dropped
    ScreenRect rect;   // the text's rectangle
    ScreenRect ink;    // the box its drawn lines cover
    float fontPixels = 0;
    std::string panelPath;
    ScreenRect panel;
    bool overlay = true;
    bool clipped = false;
    bool brokeAWord = false;
};

struct LaidOutControl {
    const GameObject* object = nullptr;
    std::string path;
    ScreenRect rect;
    bool overlay = true;
    bool interactable = true;
};

struct LayoutReport {
    LayoutView view;
    std::vector<LaidOutText> texts;
    std::vector<LaidOutControl> controls;
    std::vector<std::string> problems;  // one readable line each; none when the layout holds
};

LayoutReport CheckLayout(const World& world, const LayoutView& view);

// "Canvas/Panel/Title": the object's name after its ancestors'.
std::string ObjectPath(const GameObject& object);

}  // namespace engine
