// Sizing panels to their texts: TextFitter makes a panel as wide as its text plus a margin, and
// the answer-width routine gives a set of answer boxes one common width, the widest or a minimum.
// TextFitterTester runs that routine on the F5 key during development.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"

namespace orvana {

class TextFitter : public engine::Component {
public:
    float offset = 50;  // margin added to the text's width
    engine::Handle<engine::RectTransform> textRect;
    // The panel to size; the RectTransform of the fitter's own object when not set.
    engine::Handle<engine::RectTransform> rectTransform;

    // Panel width = text width + offset; the height is kept.
    void FitText();
    // The panel's width, fitted first when asked.
    float GetPanelWidthRect(bool fitTextFirst);
    void OverrideWidth(float width);

private:
    engine::RectTransform* Panel();
};

// Fits every box that has a TextFitter, then gives each of them the widest fitted width, or
// `minimum_width` when that is wider. Boxes without a fitter are left alone. Returns the width
// given (-1 when no box has a fitter).
float EqualizeAnswerWidths(const std::vector<engine::Handle<engine::GameObject>>& boxes,
                           float minimum_width);

// The same at the end of the current frame, once the texts have been laid out. Start it on the
// component that owns the boxes: StartTask(EqualizeAnswerWidthsAtEndOfFrame(boxes, 200)).
engine::Task EqualizeAnswerWidthsAtEndOfFrame(std::vector<engine::Handle<engine::GameObject>> boxes,
                                              float minimum_width);

// Development aid: F5 gives the answer boxes one common width (at least 200).
class TextFitterTester : public engine::Component {
public:
    static constexpr float kMinimumWidth = 200;

    std::vector<engine::Handle<engine::GameObject>> toggleAnswers;

    // Once per frame: when F5 was pressed in this frame, fits the answers.
    void Update() override;
    // Fits the answers at the end of this frame.
    void RunFitting();
};

}  // namespace orvana
