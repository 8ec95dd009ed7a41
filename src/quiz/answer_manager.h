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
    // Shown in the busy panel's place when the submission fails, with a control that calls
    // RetrySubmission; without one the busy panel stays up.
    engine::Handle<engine::GameObject> submissionFailedPanel;

    void InitiateLength(int length);
    // Out-of-range slots are ignored: a slot exists for every question of the document.
    void setSavedAnswer(int questionIndex, std::vector<int> answer);
    std::vector<int> GetAnsweredIndex(int index) const;

    // When the quiz state ends: submits (classroom scenes) or shows the fixed result.
    void RetrieveScore(engine::GameObject* quizFinished, IQuizTimer* quizTimer) override;
    engine::Task SendAnswerDataAndReceiveScore(engine::Handle<engine::GameObject> quizFinished,
                                               bool timeIsUp);
    // After a failed submission: sends the kept answers again for the same result panel.
    void RetrySubmission();

    // The submission's "question_answers": one {"order", "answers"} per slot.
    std::string QuestionAnswersJson() const;
    // Reads "score" as text holding a decimal integer; 0 otherwise.
    static int ParseScore(const std::string& scoreText);

    // Raised for every answer stored, with the slot and its choices.
    static engine::Event<int, const std::vector<int>&>& AnyAnswerStored();
    // Raised when a score is shown, with the score and whether the time had run out.
    static engine::Event<int, bool>& AnyScoreShown();
    // Raised when a submission fails (the answers are kept for another try).
    static engine::Event<>& AnySubmissionFailed();

private:
    static void ShowResult(engine::GameObject* quizFinished, const std::string& text);
    void Submit(engine::GameObject* quizFinished, bool timeIsUp);
    void ShowFailure();

    // The result panel and time-out of the last submission, for a retry.
    engine::Handle<engine::GameObject> submitted_result_;
    bool submitted_time_up_ = false;
    bool submission_failed_ = false;
    engine::TaskId submission_ = 0;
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
