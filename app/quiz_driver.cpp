// Actions go through the widgets a student would press: the choice buttons or toggles of the
// shown answer panel and the popup's "Next", "Prev" and "Finish Quiz Button"; the driver's hands
// press them where they are drawn.
#include "app/quiz_driver.h"

#include <sstream>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "src/quiz/answer_manager.h"
#include "src/quiz/answer_panels.h"
#include "src/quiz/quiz.h"
#include "src/quiz/quiz_loader.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/statistics/scene_data_handler.h"

namespace orvana::app {
namespace {

// The child of the popup under which the Next, Prev and finish buttons are looked up by name.
constexpr std::string_view kQuizCanvas = "Popup Quiz Canvas";

template <typename Panel>
Panel* ShownPanel(engine::GameObject& popup) {
    // Inactive panels are included in the search and then filtered by ActiveInHierarchy, which
    // also rules out a panel whose own flag is on but whose parent is hidden. The first one
    // showing wins; null means that none is.
    for (Panel* panel : popup.GetComponentsInChildren<Panel>(true)) {
        if (panel->GetGameObject().ActiveInHierarchy())
            return panel;
    }
    return nullptr;
}

// An empty result means success, with the control added to controls; otherwise the text says why
// it cannot be pressed and nothing is added. A missing or hidden control is told apart from one
// that is shown but disabled.
std::string ShownControl(engine::Selectable* control, const std::string& what,
                         std::vector<engine::GameObject*>& controls) {
    if (!control || !control->GetGameObject().ActiveInHierarchy())
        return "the shown question has no " + what;
    if (!control->interactable)
        return what + " is disabled";
    controls.push_back(&control->GetGameObject());
    return {};
}

}  // namespace

QuizDriver::QuizDriver(engine::World& world, EventStream& events) : world_(world), events_(events) {
    // Only "begin" and "question" carry a question number, counted from 1: index 0 is reported as
    // question 1. Other steps leave the key out.
    step_ = Quiz::AnyQuizStep().AddListener([this](std::string_view action, Quiz& quiz) {
        nlohmann::ordered_json event{{"type", "quiz"}, {"action", action}};
        if (action == "begin" || action == "question")
            event["question"] = quiz.currentQuestionIndex + 1;
        events_.Emit(std::move(event));
    });
    // The order and the chosen answers are passed on just as the answer manager reports them,
    // without the shift by one that question numbers get.
    answer_ = AnswerManager::AnyAnswerStored().AddListener(
        [this](int order, const std::vector<int>& chosen) {
            events_.Emit(
                {{"type", "quiz"}, {"action", "answer"}, {"order", order}, {"answers", chosen}});
        });
    score_ = AnswerManager::AnyScoreShown().AddListener([this](int score, bool timeIsUp) {
        events_.Emit(
            {{"type", "quiz"}, {"action", "score"}, {"score", score}, {"time_up", timeIsUp}});
    });
    failed_ = AnswerManager::AnySubmissionFailed().AddListener([this] {
        events_.Emit({{"type", "quiz"}, {"action", "submit-failed"}});
    });
    posted_ = SceneDataHandler::AnyStatisticsPosted().AddListener([this](std::size_t bytes) {
        events_.Emit({{"type", "stats-posted"}, {"bytes", bytes}});
    });
}

// The events are reached through static calls and the listeners capture this, so each one is
// removed before the driver goes; a later quiz step would otherwise call into a destroyed object.
QuizDriver::~QuizDriver() {
    SceneDataHandler::AnyStatisticsPosted().RemoveListener(posted_);
    Quiz::AnyQuizStep().RemoveListener(step_);
    AnswerManager::AnyAnswerStored().RemoveListener(answer_);
    AnswerManager::AnyScoreShown().RemoveListener(score_);
    AnswerManager::AnySubmissionFailed().RemoveListener(failed_);
}

// Finds what to press but presses nothing. An empty result means that controls holds the widgets
// in the order to press them. On a failure it may already hold the choices before the failing one,
// so the text has to be checked first. The choices string is read only for "answer".
std::string QuizDriver::Controls(const std::string& action, const std::string& choices,
                                 std::vector<engine::GameObject*>& controls) {
    Quiz* quiz = Quiz::Instance();
    if (!quiz || !quiz->IsRunning())
        return "no quiz is running";
    QuestionBehaviour* question = quiz->CurrentQuestion();
    // The question leads to its popup through a handle, so both a missing question and a popup
    // that no longer exists end in the same message.
    PopupQuizInteraction* popup = question ? question->attachedPopupQuiz.Get() : nullptr;
    if (!popup)
        return "no question is shown";
    engine::GameObject& anchor = popup->GetGameObject();
    engine::Transform* canvas = anchor.GetTransform().Find(kQuizCanvas);
    // A missing canvas, a missing child and a child without a button all come out as null, which
    // ShownControl then reports as a control the question does not have.
    auto control = [&](std::string_view name) -> engine::Button* {
        engine::Transform* found = canvas ? canvas->Find(name) : nullptr;
        return found ? found->GetGameObject().GetComponent<engine::Button>() : nullptr;
    };
    if (action == "next")
        return ShownControl(control("Next"), "Next button", controls);
    if (action == "prev")
        return ShownControl(control("Prev"), "Prev button", controls);
    if (action == "finish")
        return ShownControl(control("Finish Quiz Button"), "finish button", controls);
    if (action != "answer")
        return "unknown quiz action '" + action + "'";

    std::istringstream words(choices);
    std::vector<int> chosen;
    for (int choice = 0; words >> choice;)
        chosen.push_back(choice);
    // Reading stops at the first thing that is not a number, and only a stop at the end of the
    // text is accepted: "0 2" gives choices 0 and 2, while "1 x" stops at the x and is refused. An
    // empty text is refused too.
    if (chosen.empty() || !words.eof())
        return "quiz answer needs choice numbers";
    if (auto* single = ShownPanel<MultipleChoiceQuiz>(anchor)) {
        for (int choice : chosen) {
            // Choices count from 0, so a panel with four buttons takes 0 to 3. The range is tested
            // before the index is used, the negative case first.
            if (choice < 0 || choice >= static_cast<int>(single->choiceButtons.size()))
                return "no choice " + std::to_string(choice);
            if (std::string failure = ShownControl(single->choiceButtons[choice].Get(),
                                                   "choice " + std::to_string(choice), controls);
                !failure.empty())
                return failure;
        }
        return {};
    }
    // Tried only when no single-choice panel is showing. Several numbers give several toggles,
    // each to be pressed once in the order given.
    if (auto* multiple = ShownPanel<MultipleAnswerQuiz>(anchor)) {
        for (int choice : chosen) {
            // An entry of the toggle list may itself be null, so it is tested here before its
            // toggle is read below; it is reported like a number out of range.
            if (choice < 0 || choice >= static_cast<int>(multiple->toggleAnswers.size()) ||
                !multiple->toggleAnswers[choice])
                return "no choice " + std::to_string(choice);
            if (std::string failure = ShownControl(multiple->toggleAnswers[choice]->toggle.Get(),
                                                   "choice " + std::to_string(choice), controls);
                !failure.empty())
                return failure;
        }
        return {};
    }
    // Reached when neither kind of panel is active under the popup, for example while every answer
    // panel is hidden.
    return "the shown question has no answer panel";
}

}  // namespace orvana::app
