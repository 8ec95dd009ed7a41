// Text fitting and the common answer width.
#include "src/widgets/text_fitter.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"

namespace orvana {

// Measures a text to size the panel around it, and gives a group of such panels one width. Panel
// widths are read and written through Panel, while EqualizeAnswerWidths makes two passes over the
// fitters: fit and measure each, then override. The end-of-frame task wraps that routine, and the
// tester starts it.
engine::RectTransform* TextFitter::Panel() {
    if (!rectTransform)
        rectTransform = GetComponent<engine::RectTransform>();
    return rectTransform.Get();
}

void TextFitter::FitText() {
    engine::RectTransform* panel = Panel();
    engine::RectTransform* text = textRect.Get();
    if (panel && text)
        panel->SetWidth(text->Width() + offset);
}

float TextFitter::GetPanelWidthRect(bool fitTextFirst) {
    if (fitTextFirst)
        FitText();
    engine::RectTransform* panel = Panel();
    return panel ? panel->Width() : 0;
}

void TextFitter::OverrideWidth(float width) {
    if (engine::RectTransform* panel = Panel())
        panel->SetWidth(width);
}

float EqualizeAnswerWidths(const std::vector<engine::Handle<engine::GameObject>>& boxes,
                           float minimum_width) {
    std::vector<TextFitter*> fitters;
    for (const auto& box : boxes) {
        if (engine::GameObject* object = box.Get()) {
            if (auto* fitter = object->GetComponent<TextFitter>())
                fitters.push_back(fitter);
        }
    }
    float widest = -1;
    for (TextFitter* fitter : fitters)
        widest = std::max(widest, fitter->GetPanelWidthRect(true));
    if (fitters.empty())
        return widest;
    // Needs the complete maximum, so no panel is overridden before all are fitted: fitted widths
    // 170 and 280 with a minimum of 200 give 280 to both.
    const float width = std::max(widest, minimum_width);
    for (TextFitter* fitter : fitters)
        fitter->OverrideWidth(width);
    return width;
}

engine::Task EqualizeAnswerWidthsAtEndOfFrame(std::vector<engine::Handle<engine::GameObject>> boxes,
                                              float minimum_width) {
    // The box list is a by-value parameter, so the task keeps its own copy while it waits.
    co_await engine::EndOfFrame{};
    EqualizeAnswerWidths(boxes, minimum_width);
}

void TextFitterTester::Update() {
    if (GetWorld().GetInput().GetKeyDown("f5"))
        RunFitting();
}

void TextFitterTester::RunFitting() {
    StartTask(EqualizeAnswerWidthsAtEndOfFrame(toggleAnswers, kMinimumWidth));
}

}  // namespace orvana
