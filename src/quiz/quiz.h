// The quiz flow of a viewer screen: the eligibility check ("accountCanTakeQuiz"), then one
// question at a time on its popup with Next and Prev, the end-of-quiz panel, abandoning and
// ending; the time of every question visit is kept for the viewing statistics.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "src/scene_runtime/quiz_collaborators.h"
#include "src/scene_runtime/scene_instance.h"

namespace orvana {

class QuestionBehaviour;
class TimerController;

enum class QuizRestriction { ONLYONCE = 0, UNLIMITED = 1 };

class QuizEventMemento {
public:
    explicit QuizEventMemento(engine::Event<>* event) : event_(event) {}
    engine::Event<>* GetEvent() const { return event_; }

private:
    engine::Event<>* event_;
};

// The history of return events of the confirmation panels; one per process.
class QuizEventCareTaker {
public:
    static QuizEventCareTaker& GetInstance();
    void Add(QuizEventMemento memento) { mementos_.push_back(memento); }
    std::optional<QuizEventMemento> GetMemento(int index) const;
    std::optional<QuizEventMemento> Pop();
    void Clear() { mementos_.clear(); }
    std::size_t Count() const { return mementos_.size(); }

private:
    std::vector<QuizEventMemento> mementos_;
};

// The end-of-quiz panel: while shown, the popups are switched off.
class QuizEnd : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> childs;
    // Switches the screen's popups on and off (the popup group); empty when the screen has none.
    std::function<void(bool enable)> enablePopups;

    void Display();
    void Hide();
    void BackToQuiz();
    void EnableQuiz(bool enable);
    bool IsShown() const { return shown_; }

private:
    bool shown_ = false;
};

class Quiz : public SceneInstance<Quiz>, public IQuizNavigation {
public:
    static constexpr std::string_view kCreatorQuestions = "creatorGetQuestionsFromScene";

    // --- settings and references, set when the screen is composed
    engine::Handle<TimerController> quizTimer;
    engine::Handle<engine::GameObject> timeIsUpPanel;
    engine::Handle<engine::GameObject> alreadyTakeQuizPanel;
    engine::Handle<engine::GameObject> startButton;
    engine::Handle<engine::GameObject> playerUI;
    engine::Handle<engine::GameObject> quizLoadingPanel;
    engine::Handle<QuizEnd> quizEnd;
    QuizRestriction quizTakingRestriction = QuizRestriction::ONLYONCE;

    engine::Event<> onReachedEndOfQuiz;
    engine::Event<> onAbandonCanceled;
    engine::Event<> onStartAbandon;
    engine::Event<> onLoadQuestionFailed;
    engine::Event<> OnCheckQuizRequirementFailed;
    engine::Event<Quiz&> OnChangedQuestion;

    // --- state
    bool canTakeQuiz = false;
    engine::Vector3 preQuizPlayerPosition{0, 0, 0};
    engine::Quaternion preQuizPlayerRotation{1, 0, 0, 0};
    engine::Vector3 playerStartingPosition{0, 0, 0};
    engine::Quaternion playerStartingRotation{1, 0, 0, 0};
    std::vector<double> questionDurations;
    int durationIndex = 0;
    int currentQuestionIndex = 0;

    void Awake() override;
    void OnDestroy() override;

    void RegisterQuestion(QuestionBehaviour* question);
    const std::vector<engine::Handle<QuestionBehaviour>>& Questions() const { return questions_; }
    void setQuizStartingCondition(float pos_x, float pos_y, float pos_z, float rot_x, float rot_y,
                                  float rot_z, float rot_w);

    void PreQuiz();
    void PreventQuizFromStarting();
    void Begin();
    void GoToNextQuestion() override;
    void GoToPrevQuestion() override;
    // The popups' finish control: raises onStartAbandon.
    void StartAbandon() override { onStartAbandon.Invoke(); }
    void End();
    void TryAbandon();
    void TryEnd();
    void RetraceLastEvent();
    void ClearEventMemento();
    engine::Event<>& GetAbandonStartEvent() { return onStartAbandon; }
    void ResetQuestionStopwatch();
    double GetQuestionDuration();
    double GetQuizDuration() const;

    // Running from Begin() to End().
    bool IsRunning() const { return running_; }
    bool IsChecking() const { return checking_; }
    // The question shown now, or null (also one past the last).
    QuestionBehaviour* CurrentQuestion() const;

    // Raised for every step of any quiz, for the driver: the action ("can-take", "refused",
    // "begin", "question", "finish", ...) and the quiz.
    static engine::Event<std::string_view, Quiz&>& AnyQuizStep();

private:
    engine::Task CheckEligibility();
    void PreparePlayer();
    engine::GameObject* FindPlayer();
    void ShowQuestion(int index);
    void HideQuestion(int index);

    std::vector<engine::Handle<QuestionBehaviour>> questions_;
    engine::Handle<engine::GameObject> player_;
    std::optional<engine::Stopwatch> total_duration_stopwatch_;
    std::optional<engine::Stopwatch> question_stopwatch_;
    engine::TaskId check_ = 0;
    bool checking_ = false;
    bool running_ = false;
};

}  // namespace orvana
