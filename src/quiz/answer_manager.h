// The answer store of a viewer screen (one list of chosen choice indices per question slot), the
// submission that has the server score them and the result panel that shows the score, and the
// two small menus that show which kinds of assessment a screen offers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/app_shell/ground_menu_leaves.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"

namespace orvana {

class HUD;

class AnswerManager : public SceneInstance<AnswerManager>, public IQuizScore {
public:
    static constexpr std::string_view kTimeUpScoreText = "Time is up.\nYour score : [score]";
    static constexpr std::string_view kFinishedScoreText = "Quiz finished !!\nYour score : [score]";
    static constexpr std::string_view kScoreMarker = "[score]";

    std::vector<std::vector<int>> answerIndexList;
    std::vector<int> scores;
    engine::Handle<engine::GameObject> loadingPanel;
    // Placed in front of the camera before the result is shown; none on a screen without one.
    engine::Handle<HUD> postQuizHud;

    void InitiateLength(int length);
    // Out-of-range slots are ignored: a slot exists for every question of the document.
    void setSavedAnswer(int questionIndex, std::vector<int> answer);
    std::vector<int> GetAnsweredIndex(int index) const;

    // When the quiz state ends: submits (classroom scenes) or shows the fixed result.
    void RetrieveScore(engine::GameObject* quizFinished, IQuizTimer* quizTimer) override;
    engine::Task SendAnswerDataAndReceiveScore(engine::Handle<engine::GameObject> quizFinished,
                                               bool timeIsUp);

    // The submission's "question_answers": one {"order", "answers"} per slot.
    std::string QuestionAnswersJson() const;
    // Reads "score" as text holding a decimal integer; 0 otherwise.
    static int ParseScore(const std::string& scoreText);

    // Raised for every answer stored, with the slot and its choices.
    static engine::Event<int, const std::vector<int>&>& AnyAnswerStored();
    // Raised when a score is shown, with the score and whether the time had run out.
    static engine::Event<int, bool>& AnyScoreShown();

private:
    static void ShowResult(engine::GameObject* quizFinished, const std::string& text);
};

// Enables the buttons of the assessment kinds the screen lists.
class AssessmentAvailability : public engine::Component {
public:
    engine::Handle<engine::Button> quizButton;
    engine::Handle<engine::Button> decisionMakingButton;
    engine::Handle<engine::Button> sopButton;
    engine::Handle<engine::Button> assemblyButton;
    engine::Handle<engine::Button> conversationalButton;
    std::vector<std::string> allowedAssessments;

    void Start() override;
};

// The assessment kind buttons the ground menu's assessment item shows and hides: each click
// shows them when hidden, and hides them on every second click.
class AssessmentKindsMenu : public engine::Component, public IAssessmentMenu {
public:
    std::vector<engine::Handle<engine::GameObject>> assessmentButtons;
    bool assignmentsIsActive = false;

    void Start() override { assignmentsIsActive = false; }
    void ToggleAssessmentKinds() override;
};

}  // namespace orvana
