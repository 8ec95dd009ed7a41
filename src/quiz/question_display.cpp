// The popup's "Popup Quiz Canvas" holds the two answer panels by name; the one the question's
// type needs is shown and the other hidden.
#include "src/quiz/question_display.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "src/quiz/answer_panels.h"
#include "src/scene_runtime/popup_interactions.h"

namespace orvana {
namespace {

// Finds the quiz canvas and its answer panels by child name and sends a question to the matching
// one. ShowQuestionOnPopup activates the canvas, displays the question on one panel and hides the
// other. HideQuestionOnPopup only disables the Canvas component and leaves the object and its
// panels as they are. A canvas, panel or component that is not found is skipped.
constexpr std::string_view kQuizCanvas = "Popup Quiz Canvas";
constexpr std::string_view kSingleSelectionPanel = "Quiz UI - Multiple Choice";
constexpr std::string_view kMultipleSelectionPanel = "Quiz UI - Multiple Answer";

engine::GameObject* QuizCanvas(PopupQuizInteraction& popup) {
    engine::Transform* canvas = popup.GetGameObject().GetTransform().Find(kQuizCanvas);
    return canvas ? &canvas->GetGameObject() : nullptr;
}

// Null stands for both a missing child and a child without a BaseQuiz, so callers need one test.
BaseQuiz* Panel(engine::GameObject& canvas, std::string_view name) {
    engine::Transform* panel = canvas.GetTransform().Find(name);
    return panel ? panel->GetGameObject().GetComponent<BaseQuiz>() : nullptr;
}

}  // namespace

void ShowQuestionOnPopup(PopupQuizInteraction& popup, const QuestionModel& question) {
    engine::GameObject* canvas = QuizCanvas(popup);
    if (!canvas)
        return;
    // Both switches are set, because HideQuestionOnPopup turns off the component and not the
    // object.
    canvas->SetActive(true);
    if (auto* component = canvas->GetComponent<engine::Canvas>())
        component->SetEnabled(true);
    BaseQuiz* shown = Panel(
        *canvas, question.IsSingleSelection() ? kSingleSelectionPanel : kMultipleSelectionPanel);
    BaseQuiz* other = Panel(
        *canvas, question.IsSingleSelection() ? kMultipleSelectionPanel : kSingleSelectionPanel);
    if (shown)
        shown->display(question);
    if (other)
        other->hide();
}

void HideQuestionOnPopup(PopupQuizInteraction& popup) {
    if (engine::GameObject* canvas = QuizCanvas(popup)) {
        if (auto* component = canvas->GetComponent<engine::Canvas>())
            component->SetEnabled(false);
    }
}

}  // namespace orvana
