// The viewer screens' quiz and statistics objects: the quiz with its panels and controls, the
// answer store, the timer and its display, the question loader's controls, and the statistics
// handler the leaving controls wait on.
#pragma once

#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace orvana {

class LoadAssetsFromPersistenceFile;

struct ViewerQuizNames {
    static constexpr std::string_view Quiz = "Quiz";
    static constexpr std::string_view TimerController = "Timer Controller";
    static constexpr std::string_view TimerText = "Quiz Timer Text";
    static constexpr std::string_view AnswerManager = "Answer Manager";
    static constexpr std::string_view TakeQuizButton = "Take Quiz Button";
    static constexpr std::string_view StartQuizButton = "Start Quiz Button";
    static constexpr std::string_view StartPanel = "Quiz Start Panel";
    static constexpr std::string_view AlreadyTakenPanel = "Already Taken Quiz Panel";
    static constexpr std::string_view CloseAlreadyTaken = "Close Already Taken Button";
    static constexpr std::string_view CheckingPanel = "Quiz Loading Panel";
    static constexpr std::string_view SubmittingPanel = "Submitting Answers Panel";
    static constexpr std::string_view SubmissionFailedPanel = "Submission Failed Panel";
    static constexpr std::string_view RetrySubmission = "Try Again Button";
    static constexpr std::string_view ResultPanel = "Time Is Up Panel";
    static constexpr std::string_view CloseResult = "Close Result Button";
    static constexpr std::string_view QuizEndPanel = "Quiz End Panel";
    static constexpr std::string_view BackToQuiz = "Back To Quiz Button";
    static constexpr std::string_view SubmitQuiz = "Submit Quiz Button";
    static constexpr std::string_view AbandonPanel = "Abandon Quiz Panel";
    static constexpr std::string_view AbandonYes = "Abandon Yes Button";
    static constexpr std::string_view AbandonNo = "Abandon No Button";
    static constexpr std::string_view QuestionErrorPanel = "Quiz Error Panel";
    static constexpr std::string_view SessionExpiredPanel = "Session Expired Panel";
    static constexpr std::string_view SceneDataHandler = "Scene Data Handler";
    // Under each quiz popup's canvas.
    static constexpr std::string_view SingleSelection = "Quiz UI - Multiple Choice";
    static constexpr std::string_view MultipleSelection = "Quiz UI - Multiple Answer";
    static constexpr int kChoiceButtons = 5;
};

// The two answer panels under a quiz popup's "Popup Quiz Canvas", hidden until a question shows.
void ComposeAnswerPanels(engine::GameObject& quizCanvas);

// The quiz, its panels, the timer, the answer store and the statistics of a viewer screen.
void ComposeViewerQuiz(engine::World& world, LoadAssetsFromPersistenceFile& loader,
                       engine::GameObject& groundMenu);

}  // namespace orvana
