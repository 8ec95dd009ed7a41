// A column of UI elements that closes up around what is shown: a question card whose picture or
// last choices are hidden keeps no holes, a card that grows with its text keeps its foot.
#pragma once

#include "engine/core/component.h"

namespace orvana {

// Lays its shown children out one under another from its top, `paddingTop` in, `spacing` apart
// and centred across, each keeping its width; a child that is a text takes the height its
// wrapped lines need at its font size (at most `maxTextHeight`; an empty text none), a child
// column is laid out first, a child that draws nothing and shows none of its own children takes no
// room, and a child whose LayoutElement ignores the layout keeps its place.
// With `fitHeight` the column takes the height that holds them, `paddingBottom` below the last
// one, never under `minHeight`. Applied every LateUpdate (after the frame's shows and hides) and
// at once by Apply().
class ColumnLayout : public engine::Component {
public:
    float paddingTop = 0;
    float paddingBottom = 0;
    float spacing = 12;
    bool fitHeight = true;
    float minHeight = 0;
    float maxTextHeight = 200;

    void LateUpdate() override { Apply(); }
    void Apply();
};

}  // namespace orvana
