// The flow: PreQuiz asks the server (for classroom scenes with one attempt) and prepares the
// player; Begin shows question 0 and enters the quiz state; Next/Prev record each visit's time;
// End puts the player back and returns to the normal state, which submits the answers.
#include "src/quiz/quiz.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/screen_helpers.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/logging/log_handler.h"
#include "src/quiz/quiz_loader.h"
#include "src/quiz/timer.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/server_calls/cloud_function_call.h"

namespace orvana {
namespace {

// Drives a quiz from the eligibility request to its end, with currentQuestionIndex as the single
// cursor: 0 to count-1 is a question, and count means the end was reached. Navigation hides the
// old question, moves the cursor, shows the new one and then records the time of the visit just
// left. The steps report through AnyQuizStep, while the screen's own reactions hang on the quiz's
// events. Confirmation panels push a return event onto a process-wide history, and
// RetraceLastEvent raises the newest. Awake must run before Begin, navigation or End, because it
// creates the stopwatches they dereference.
constexpr std::string_view kPlayerTag = "Player";

}  // namespace

QuizEventCareTaker& QuizEventCareTaker::GetInstance() {
    static QuizEventCareTaker instance;
    return instance;
}

std::optional<QuizEventMemento> QuizEventCareTaker::GetMemento(int index) const {
    if (index < 0 || index >= static_cast<int>(mementos_.size()))
        return std::nullopt;
    return mementos_[index];
}

std::optional<QuizEventMemento> QuizEventCareTaker::Pop() {
    if (mementos_.empty())
        return std::nullopt;
    // Copied before pop_back, which destroys the element that back() refers to.
    QuizEventMemento last = mementos_.back();
    mementos_.pop_back();
    return last;
}

void QuizEnd::Display() {
    EnableQuiz(false);
    for (const auto& child : childs)
        SetShown(child, true);
    shown_ = true;
}

void QuizEnd::Hide() {
    EnableQuiz(true);
    for (const auto& child : childs)
        SetShown(child, false);
    shown_ = false;
}

void QuizEnd::BackToQuiz() {
    // Hiding the panel first switches the popups on again, so the previous question has a popup to
    // appear on. From the end of a 3-question quiz the cursor goes from 3 to 2, the last question.
    Hide();
    if (Quiz* quiz = Quiz::Instance())
        quiz->GoToPrevQuestion();
}

void QuizEnd::EnableQuiz(bool enable) {
    // A screen without popups leaves this function empty, and calling an empty std::function
    // throws.
    if (enablePopups)
        enablePopups(enable);
}

engine::Event<std::string_view, Quiz&>& Quiz::AnyQuizStep() {
    return engine::RunEvent<&Quiz::AnyQuizStep>();
}

void Quiz::Awake() {
    SceneInstance<Quiz>::Awake();
    // The stopwatches need the world's clock, so they stay empty until this point.
    total_duration_stopwatch_.emplace(GetWorld().GetClock());
    question_stopwatch_.emplace(GetWorld().GetClock());
    onStartAbandon.AddListener([this] { AnyQuizStep().Invoke("abandon", *this); });
}

void Quiz::OnDestroy() {
    // The history holds this quiz's events; none may outlive it.
    QuizEventCareTaker::GetInstance().Clear();
    SceneInstance<Quiz>::OnDestroy();
}

void Quiz::RegisterQuestion(QuestionBehaviour* question) {
    // Registration order is question order: the first one registered is index 0, which Begin
    // shows.
    questions_.emplace_back(question);
}

void Quiz::setQuizStartingCondition(float pos_x, float pos_y, float pos_z, float rot_x, float rot_y,
                                    float rot_z, float rot_w) {
    playerStartingPosition = {pos_x, pos_y, pos_z};
    // The parameters arrive as x, y, z, w, but the quaternion's constructor takes w first.
    playerStartingRotation = engine::Quaternion(rot_w, rot_x, rot_y, rot_z);
}

engine::GameObject* Quiz::FindPlayer() {
    // Looked up by tag only while the handle is empty; the result can still be null, so callers
    // test it.
    if (!player_)
        player_ = GetWorld().FindWithTag(kPlayerTag);
    return player_.Get();
}

void Quiz::PreQuiz() {
    // A call made while a check is still waiting for its answer is ignored, so only one request is
    // in flight.
    if (checking_)
        return;
    check_ = StartTask(CheckEligibility());
}

engine::Task Quiz::CheckEligibility() {
    checking_ = true;
    SetShown(quizLoadingPanel, true);
    OrvanaForm form;
    form.Fill("scene_uid", engine::PlayerPrefs::GetString(PrefsKey::SceneUID));
    form.Fill("classroom_uid", engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID));
    auto call = CloudFunctionCall::Post(AppSettings::GetQuizTakenFlagURL(), form);
    co_await call->Wait();
    SetShown(quizLoadingPanel, false);
    // Cleared before the answer is judged, so every exit below leaves a later PreQuiz free to
    // check again.
    checking_ = false;

    const std::string method = AppSettings::GetQuestionsURL();
    // The creator's own questions need no permission: the start button appears whatever the server
    // answered, even after a failed call.
    if (method == kCreatorQuestions) {
        SetShown(startButton, true);
        PreparePlayer();
        AnyQuizStep().Invoke("can-take", *this);
        co_return;
    }
    if (call->IsNetworkError() || call->IsHttpError()) {
        AnalyticsObject::Send("Can Take Quiz Loading Network Error", "Network Error", call->Text());
        OnCheckQuizRequirementFailed.Invoke();
        AnyQuizStep().Invoke("check-failed", *this);
        co_return;
    }
    if (call->IsError()) {
        AnalyticsObject::Send("Can Take Quiz Loading Error", "JWT Token Expired",
                              call->Error().CreateToJSON());
        AnyQuizStep().Invoke("check-failed", *this);
        co_return;
    }
    // Unlimited quizzes, and question functions without "viewer" in their name, stay allowed
    // without reading the result.
    bool allowed = true;
    if (quizTakingRestriction == QuizRestriction::ONLYONCE &&
        method.find("viewer") != std::string::npos) {
        if (!call->IsResult()) {
            AnyQuizStep().Invoke("check-failed", *this);
            co_return;
        }
        // Only a JSON true allows the quiz; a string "true" or a number refuses it. The type is
        // tested first because get<bool>() throws on other types.
        allowed = call->Result().is_boolean() && call->Result().get<bool>();
    }
    canTakeQuiz = allowed;
    SetShown(startButton, allowed);
    if (allowed) {
        PreparePlayer();
        AnyQuizStep().Invoke("can-take", *this);
    } else {
        SetShown(alreadyTakeQuizPanel, true);
        SetShown(playerUI, false);
        PreventQuizFromStarting();
        AnyQuizStep().Invoke("refused", *this);
    }
}

void Quiz::PreparePlayer() {
    if (engine::GameObject* player = FindPlayer()) {
        // Saved before the move below, so that End can put the player back here.
        preQuizPlayerPosition = player->GetTransform().Position();
        preQuizPlayerRotation = playerStartingRotation;
        player->GetTransform().SetPosition(playerStartingPosition);
        player->GetTransform().SetRotation(playerStartingRotation);
    }
    SetShown(playerUI, false);
}

void Quiz::PreventQuizFromStarting() {
    if (canTakeQuiz)
        SetShown(startButton, false);
}

QuestionBehaviour* Quiz::CurrentQuestion() const {
    // The index equals the question count once the end is reached, so null is a normal result
    // here.
    if (currentQuestionIndex < 0 || currentQuestionIndex >= static_cast<int>(questions_.size()))
        return nullptr;
    return questions_[currentQuestionIndex].Get();
}

void Quiz::ShowQuestion(int index) {
    // Also throws when the registered question's object is gone. Begin catches this; Next and Prev
    // let it pass to their caller.
    if (index < 0 || index >= static_cast<int>(questions_.size()) || !questions_[index])
        throw std::out_of_range("no question " + std::to_string(index) + " is registered");
    questions_[index]->DisplayQuestion();
}

void Quiz::HideQuestion(int index) {
    if (index >= 0 && index < static_cast<int>(questions_.size()) && questions_[index])
        questions_[index]->HideQuestion();
}

void Quiz::Begin() {
    // Spent at once, so it stays false even when the first question cannot be shown.
    canTakeQuiz = false;
    try {
        // Done before any state changes: on failure the quiz is not running and neither the quiz
        // state nor the stopwatches have started.
        ShowQuestion(0);
    } catch (const std::exception& error) {
        LogHandler::WriteToViewerLog(std::string("Quiz Exception : ") + error.what());
        onLoadQuestionFailed.Invoke();
        return;
    }
    if (QuizEnd* end = quizEnd.Get())
        end->Hide();
    // Must precede setState: an End() during that call clears the flag, and the check below relies
    // on seeing it cleared.
    running_ = true;
    if (OrvanaStateManager* states = OrvanaStateManager::Instance())
        states->setState(
            std::make_shared<OrvanaQuizState>(GetWorld(), quizTimer.Get(), timeIsUpPanel.Get()));
    // A limit with no time left ends the quiz while its state is entered; it stays ended.
    if (!running_)
        return;
    total_duration_stopwatch_->Start();
    question_stopwatch_->Start();
    AnyQuizStep().Invoke("begin", *this);
    OnChangedQuestion.Invoke(*this);
}

void Quiz::GoToNextQuestion() {
    const int count = static_cast<int>(questions_.size());
    if (currentQuestionIndex >= count)
        return;
    HideQuestion(currentQuestionIndex);
    if (currentQuestionIndex + 1 < count) {
        ++currentQuestionIndex;
        ShowQuestion(currentQuestionIndex);
        ResetQuestionStopwatch();
        AnyQuizStep().Invoke("question", *this);
        OnChangedQuestion.Invoke(*this);
    } else {
        // The last visit is not recorded here; its time stays on the question stopwatch, where
        // GetQuestionDuration finds it.
        onReachedEndOfQuiz.Invoke();
        // With 3 questions the index goes from 2 to 3, so a further Next returns at the top and
        // Prev leads back to question 2.
        currentQuestionIndex = count;
        AnyQuizStep().Invoke("end-reached", *this);
    }
}

void Quiz::GoToPrevQuestion() {
    if (currentQuestionIndex <= 0)
        return;
    const int count = static_cast<int>(questions_.size());
    // Past the end no question is on display, so there is nothing to hide.
    if (currentQuestionIndex < count)
        HideQuestion(currentQuestionIndex);
    currentQuestionIndex = std::min(currentQuestionIndex, count) - 1;
    ShowQuestion(currentQuestionIndex);
    ResetQuestionStopwatch();
    AnyQuizStep().Invoke("question", *this);
    OnChangedQuestion.Invoke(*this);
}

void Quiz::End() {
    if (QuizEnd* end = quizEnd.Get())
        end->Hide();
    if (engine::GameObject* player = FindPlayer()) {
        player->GetTransform().SetPosition(preQuizPlayerPosition);
        player->GetTransform().SetRotation(preQuizPlayerRotation);
    }
    SetShown(playerUI, true);
    SetShown(timeIsUpPanel, false);
    currentQuestionIndex = 0;
    // The history is emptied so that no return event of this run can be raised in the next.
    ClearEventMemento();
    const bool wasRunning = running_;
    // Cleared before "finish" is raised, so a second End() does not announce it again.
    running_ = false;
    if (wasRunning)
        AnyQuizStep().Invoke("finish", *this);
    if (OrvanaStateManager* states = OrvanaStateManager::Instance())
        states->setState(std::make_shared<OrvanaNormalState>());
    // Stopped last, so durations read during the state change count up to that moment.
    total_duration_stopwatch_->Stop();
    question_stopwatch_->Stop();
}

void Quiz::TryAbandon() {
    // Raises nothing yet; the event waits until RetraceLastEvent. After TryEnd and then
    // TryAbandon, the first retrace raises onAbandonCanceled and the second onReachedEndOfQuiz.
    QuizEventCareTaker::GetInstance().Add(QuizEventMemento(&onAbandonCanceled));
}

void Quiz::TryEnd() {
    QuizEventCareTaker::GetInstance().Add(QuizEventMemento(&onReachedEndOfQuiz));
}

void Quiz::RetraceLastEvent() {
    // Popped before it is raised, so listeners may add to or clear the history.
    if (std::optional<QuizEventMemento> last = QuizEventCareTaker::GetInstance().Pop()) {
        if (engine::Event<>* event = last->GetEvent())
            event->Invoke();
    }
}

void Quiz::ClearEventMemento() {
    QuizEventCareTaker::GetInstance().Clear();
}

void Quiz::ResetQuestionStopwatch() {
    question_stopwatch_->Stop();
    // One entry per visit, not per question: returning to a question adds another.
    questionDurations.push_back(question_stopwatch_->ElapsedMilliseconds());
    question_stopwatch_->Restart();
}

double Quiz::GetQuestionDuration() {
    // Each call consumes the next visit. With 4000 and 2500 recorded, two calls return those and
    // the third reads the stopwatch for the visit not yet recorded.
    double duration = durationIndex < static_cast<int>(questionDurations.size())
                          ? questionDurations[durationIndex]
                          : question_stopwatch_->ElapsedMilliseconds();
    ++durationIndex;
    return duration;
}

double Quiz::GetQuizDuration() const {
    return total_duration_stopwatch_->ElapsedMilliseconds();
}

}  // namespace orvana
