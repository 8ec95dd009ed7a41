// Panels sized to their texts, and answer boxes given one common width at the end of the frame.
#include "src/widgets/text_fitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/text_measure.h"

namespace {

using engine::GameObject;
using engine::Handle;
using engine::RectTransform;
using orvana::TextFitter;

// An answer box: a panel with a TextFitter and a label whose width follows its text (20 pt).
struct AnswerBox {
    // Plain pointers to what the world created: they stop being usable once the panel is
    // destroyed.
    GameObject* panel;
    RectTransform* rect;
    engine::Text* label;
};

// Has no behaviour of its own; it is there because StartTask needs a component to run the
// end-of-frame fitting on.
struct Quiz : engine::Component {};

// The width of a label of `length` x's at 20 pt.
float LabelWidth(std::size_t length) {
    return engine::TextMeasure::Width(std::string(length, 'x'), 20);
}

// The answer boxes are children of one host object, which also carries the component that runs
// tasks.
struct TextFitterTest : ::testing::Test {
    engine::World world;
    GameObject* host = world.CreateGameObject("Quiz");
    Quiz* quiz = host->AddComponent<Quiz>();

    AnswerBox MakeBox(const std::string& name) {
        GameObject* panel = world.CreateGameObject(name, &host->GetTransform());
        auto* rect = panel->AddComponent<RectTransform>();
        // A width of 10 is far below any fitted width here, so it shows whether a box was fitted.
        // The height of 40 must survive the fitting.
        rect->sizeDelta = {10, 40};
        auto* fitter = panel->AddComponent<TextFitter>();
        GameObject* label = world.CreateGameObject("Label", &panel->GetTransform());
        // The fitter takes its width from this rectangle, which belongs to the label and not to
        // the panel.
        fitter->textRect = label->AddComponent<RectTransform>();
        auto* text = label->AddComponent<engine::Text>();
        text->fontSize = 20;
        label->AddComponent<engine::ContentSizeFitter>();
        return {panel, rect, text};
    }
};

TEST_F(TextFitterTest, FitsTheTextPlusOffsetAndKeepsTheHeight) {
    AnswerBox box = MakeBox("A");
    box.label->SetText("abcdefg");
    // The label gets its new width during the frame, so the fitter must not be asked before this
    // step.
    world.Step();
    auto* fitter = box.panel->GetComponent<TextFitter>();
    EXPECT_FLOAT_EQ(fitter->GetPanelWidthRect(false), 10) << "not fitted unless asked";
    const float text_width = engine::TextMeasure::Width("abcdefg", 20);
    // The 50 is the fitter's initial offset, which the test sets to 0 further down to get the bare
    // text width.
    EXPECT_FLOAT_EQ(fitter->GetPanelWidthRect(true), text_width + 50);
    EXPECT_FLOAT_EQ(box.rect->Height(), 40);
    fitter->offset = 0;
    fitter->FitText();
    EXPECT_FLOAT_EQ(box.rect->Width(), text_width);
    fitter->OverrideWidth(333);
    EXPECT_FLOAT_EQ(box.rect->Width(), 333);
    EXPECT_FLOAT_EQ(box.rect->Height(), 40);
}

TEST_F(TextFitterTest, AnswerBoxesTakeTheWidestFittedWidthOrTheMinimum) {
    struct Case {
        std::vector<int> text_lengths;  // characters; fitted width = label width + 50
        float minimum;
        float expected;
    };
    // In the first case the widest box, about 192, stays below the minimum, so 200 is used. In the
    // second, 21 characters need about 299 and that wins. The third repeats the first texts with a
    // higher minimum.
    for (const Case& c : {Case{{7, 12, 4}, 200, 200},                   // fitted about 133, 192, 97
                          Case{{21, 12, 4}, 200, LabelWidth(21) + 50},  // about 299, 192, 97
                          Case{{7, 12, 4}, 250, 250}}) {
        std::vector<AnswerBox> boxes;
        std::vector<Handle<GameObject>> handles;
        for (std::size_t i = 0; i < c.text_lengths.size(); ++i) {
            boxes.push_back(MakeBox("Answer" + std::to_string(i)));
            handles.emplace_back(boxes.back().panel);
        }
        // This box has no TextFitter, so the common width must pass it by, although its handle is
        // in the list.
        GameObject* plain = world.CreateGameObject("NoFitter", &host->GetTransform());
        auto* plain_rect = plain->AddComponent<RectTransform>();
        handles.emplace_back(plain);

        quiz->StartTask(orvana::EqualizeAnswerWidthsAtEndOfFrame(handles, c.minimum));
        // The texts change after the fitting was asked for; the labels follow them in LateUpdate
        // and the fitting, at the end of the frame, sees their new widths.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i].label->SetText(std::string(c.text_lengths[i], 'x'));
        world.Step();

        for (const AnswerBox& box : boxes)
            EXPECT_FLOAT_EQ(box.rect->Width(), c.expected) << box.panel->Name();
        EXPECT_FLOAT_EQ(plain_rect->Width(), 100) << "a box without a fitter is left alone";
        // The host outlives the cases, so the boxes of this one are removed before the next case
        // makes boxes with the same names.
        for (const auto& handle : handles)
            world.Destroy(handle.Get());
        world.Step();
    }
}

TEST_F(TextFitterTest, TesterFitsOnF5Only) {
    auto* tester = host->AddComponent<orvana::TextFitterTester>();
    AnswerBox a = MakeBox("A");
    AnswerBox b = MakeBox("B");
    tester->toggleAnswers = {a.panel, b.panel};
    a.label->SetText("abc");
    // The longer text decides the width of both boxes; the three letters of the first would give
    // far less.
    b.label->SetText(std::string(22, 'x'));
    world.Step();

    world.GetInput().PressKey("f4");
    world.Step();
    // Still the starting width: another key must not trigger the fitting.
    EXPECT_FLOAT_EQ(a.rect->Width(), 10);

    world.GetInput().PressKey("f5");
    world.Step();
    EXPECT_FLOAT_EQ(a.rect->Width(), LabelWidth(22) + 50);
    EXPECT_FLOAT_EQ(b.rect->Width(), LabelWidth(22) + 50);
}

TEST(EqualizeAnswerWidths, NoFittersChangesNothing) {
    // With no fitter to measure, the result is -1 and not the minimum of 200.
    EXPECT_FLOAT_EQ(orvana::EqualizeAnswerWidths({}, 200), -1);
}

}  // namespace
