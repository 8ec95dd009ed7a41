// Submission: one {"order", "answers"} per slot in slot order; a failure is sent to analytics and
// shown with a way to send the kept answers again. The score text is translated first, then
// "[score]" filled in.
#include "src/quiz/answer_manager.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/run_event.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/screen_helpers.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/localization/text_localization_manager.h"
#include "src/quiz/timer.h"
#include "src/scene_runtime/hud.h"
#include "src/server_calls/cloud_function_call.h"

namespace orvana {
namespace {

// Fills the first marker only: "Your score : [score]" with 80 gives "Your score : 80". A text
// without the marker comes back unchanged.
std::string FillScore(std::string text, int score) {
    const auto at = text.find(AnswerManager::kScoreMarker);
    if (at != std::string::npos)
        text.replace(at, AnswerManager::kScoreMarker.size(), std::to_string(score));
    return text;
}

}  // namespace

// Each accessor passes its own address as the template argument, so the three events are separate
// instantiations.
engine::Event<int, bool>& AnswerManager::AnyScoreShown() {
    return engine::RunEvent<&AnswerManager::AnyScoreShown>();
}

engine::Event<>& AnswerManager::AnySubmissionFailed() {
    return engine::RunEvent<&AnswerManager::AnySubmissionFailed>();
}

engine::Event<int, const std::vector<int>&>& AnswerManager::AnyAnswerStored() {
    return engine::RunEvent<&AnswerManager::AnyAnswerStored>();
}

// Appends to the slots already there and does not reset them: a call with 3 and then one with 2
// leaves five. Both lists grow together, so they keep equal lengths when only this method changes
// their size.
void AnswerManager::InitiateLength(int length) {
    for (int i = 0; i < length; ++i) {
        answerIndexList.emplace_back();
        scores.push_back(0);
    }
}

void AnswerManager::setSavedAnswer(int questionIndex, std::vector<int> answer) {
    if (questionIndex < 0 || questionIndex >= static_cast<int>(answerIndexList.size()))
        return;
    answerIndexList[questionIndex] = std::move(answer);
    // Listeners receive a reference to the stored list, because `answer` has been moved from by
    // now. One that needs the choices later has to copy them.
    AnyAnswerStored().Invoke(questionIndex, answerIndexList[questionIndex]);
}

// An index out of range gives an empty list, the same as a slot that has no answer yet.
std::vector<int> AnswerManager::GetAnsweredIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(answerIndexList.size()))
        return {};
    return answerIndexList[index];
}

// Orders count from zero and unanswered slots are included: slots [2] and [] give order 0 with
// answers [2] and order 1 with an empty array.
std::string AnswerManager::QuestionAnswersJson() const {
    Json list = Json::array();
    for (std::size_t order = 0; order < answerIndexList.size(); ++order)
        list.push_back({{"order", order}, {"answers", answerIndexList[order]}});
    return DumpJsonText(list);
}

int AnswerManager::ParseScore(const std::string& scoreText) {
    int score = 0;
    const char* begin = scoreText.data();
    const char* end = begin + scoreText.size();
    const auto [stop, error] = std::from_chars(begin, end, score);
    // The whole text has to be consumed: "85" gives 85, while "85.5", " 85", "+85", an empty text
    // and a number too large for int all give 0.
    if (error != std::errc() || stop != end)
        return 0;
    return score;
}

// A null panel is ignored; a panel without a text is still activated.
void AnswerManager::ShowResult(engine::GameObject* quizFinished, const std::string& text) {
    if (!quizFinished)
        return;
    quizFinished->SetActive(true);
    if (auto* label = quizFinished->GetComponentInChildren<engine::Text>(true))
        label->SetText(text);
}

void AnswerManager::RetrieveScore(engine::GameObject* quizFinished, IQuizTimer* quizTimer) {
    if (HUD* hud = postQuizHud.Get())
        hud->UpdatePosition();
    // A null timer, or one that is not a TimerController, counts as time not run out.
    const auto* countDown = dynamic_cast<const TimerController*>(quizTimer);
    const bool timeIsUp = countDown && countDown->IsTimeUp();
    // The questions address decides the path: only one containing "viewer" sends the answers. Any
    // other shows the fixed zero result at once and raises the same score event.
    if (AppSettings::GetQuestionsURL().find("viewer") != std::string::npos) {
        Submit(quizFinished, timeIsUp);
        return;
    }
    ShowResult(quizFinished,
               timeIsUp ? "Time is up.\nYour score : 0" : "Quiz finished !!\nYour score : 0");
    AnyScoreShown().Invoke(0, timeIsUp);
}

void AnswerManager::Submit(engine::GameObject* quizFinished, bool timeIsUp) {
    submitted_result_ = quizFinished;
    submitted_time_up_ = timeIsUp;
    submission_failed_ = false;
    // The earlier task is stopped before its id is overwritten, since submission_ holds the only
    // copy kept here.
    StopTask(submission_);
    submission_ = StartTask(SendAnswerDataAndReceiveScore(quizFinished, timeIsUp));
}

void AnswerManager::RetrySubmission() {
    // Submit clears the failure flag, so a second press during a retry returns here and the
    // answers are not sent twice.
    if (!submission_failed_ || IsTaskRunning(submission_))
        return;
    Submit(submitted_result_.Get(), submitted_time_up_);
}

// A failed submission says so and offers another try instead of staying busy for good.
void AnswerManager::ShowFailure() {
    // Set before the event is raised, because RetrySubmission refuses while the flag is false.
    submission_failed_ = true;
    if (submissionFailedPanel) {
        SetShown(loadingPanel, false);
        SetShown(submissionFailedPanel, true);
    }
    AnySubmissionFailed().Invoke();
}

// Runs across frames, so the panel comes as a handle and is resolved only once the reply is in.
// After the wait, each path ends either in ShowFailure or in a shown score.
engine::Task AnswerManager::SendAnswerDataAndReceiveScore(
    engine::Handle<engine::GameObject> quizFinished, bool timeIsUp) {
    // On a retry the failure panel is still up from the last attempt and gives way to the busy
    // panel.
    SetShown(submissionFailedPanel, false);
    SetShown(loadingPanel, true);
    // The JSON text is parsed back so that the form receives a Json value and not a string.
    Json answers;
    ParseJsonText(QuestionAnswersJson(), answers);
    OrvanaForm form;
    form.Fill("scene_uid", engine::PlayerPrefs::GetString(PrefsKey::SceneUID));
    form.Fill("classroom_uid", engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID));
    form.Fill("question_answers", answers);
    auto call = CloudFunctionCall::Post(AppSettings::GetQuizScoreURL(), form);
    co_await call->Wait();

    if (call->IsNetworkError()) {
        AnalyticsObject::Send("Quiz Score Loading Network Error", "Network Error", call->Text());
        ShowFailure();
        co_return;
    }
    if (call->IsHttpError()) {
        AnalyticsObject::Send("Quiz Score Loading Network Error", "http Error", call->Text());
        ShowFailure();
        co_return;
    }
    if (call->IsError()) {
        AnalyticsObject::Send("Quiz Score Loading Error", "JWT Token Expired",
                              call->Error().CreateToJSON());
        ShowFailure();
        co_return;
    }
    // The score may arrive as a string or an integer: "85" and 85 both end as 85. Other values are
    // dumped as text, so 85.5 becomes "85.5", which ParseScore turns into 0. A missing or null
    // score leaves the text empty and also shows 0.
    std::string scoreText;
    if (call->IsResult() && call->Result().is_object()) {
        const Json& result = call->Result();
        if (auto found = result.find("score"); found != result.end()) {
            if (found->is_string())
                scoreText = found->get<std::string>();
            else if (found->is_number_integer())
                scoreText = std::to_string(found->get<long long>());
            else if (!found->is_null())
                scoreText = found->dump();
        }
    }
    const int score = ParseScore(scoreText);
    SetShown(loadingPanel, false);
    const std::string uid = engine::PlayerPrefs::GetString(PrefsKey::SceneUID);
    AnalyticsObject::Send("Quiz Data",
                          uid + " - " + AppSettings::GetQuestionsURL() + " -  Score Data ",
                          static_cast<std::int64_t>(score));
    // The source still holds the marker when it is looked up, so one table entry serves every
    // score.
    const std::string_view source = timeIsUp ? kTimeUpScoreText : kFinishedScoreText;
    ShowResult(quizFinished.Get(),
               FillScore(TextLocalizationManager::GetTranslatedText(source), score));
    AnyScoreShown().Invoke(score, timeIsUp);
}

// Only switches buttons on: a kind that is not listed leaves its button as it was. Names must
// match exactly, including case, and unknown ones are skipped.
void AssessmentAvailability::Start() {
    auto enable = [](const engine::Handle<engine::Button>& button) {
        if (engine::Button* target = button.Get()) {
            target->SetEnabled(true);
            if (auto* image = target->GetGameObject().GetComponent<engine::Image>())
                image->SetEnabled(true);
        }
    };
    for (const std::string& kind : allowedAssessments) {
        if (kind == "Quiz")
            enable(quizButton);
        else if (kind == "Decision Making")
            enable(decisionMakingButton);
        else if (kind == "SOP")
            enable(sopButton);
        else if (kind == "Assembly")
            enable(assemblyButton);
        else if (kind == "Conversational")
            enable(conversationalButton);
    }
}

void AssessmentKindsMenu::ToggleAssessmentKinds() {
    // The first button stands for the whole row; an empty list or a null first handle counts as
    // hidden.
    const bool firstShown = !assessmentButtons.empty() && assessmentButtons.front() &&
                            assessmentButtons.front()->ActiveSelf();
    if (!firstShown) {
        for (const auto& button : assessmentButtons)
            SetShown(button, true);
    } else if (assignmentsIsActive) {
        for (const auto& button : assessmentButtons)
            SetShown(button, false);
    }
    // The flag flips on every click, even one that changes no button. From hidden and false, a
    // click shows the row and the next hides it. From visible and false, the first click only sets
    // the flag and the second hides the row.
    assignmentsIsActive = !assignmentsIsActive;
}

}  // namespace orvana
