// Fetching and preparing the questions. Fetch failures only reach analytics (an expired session
// also reaches the screen's error observers); the chain goes on whatever the outcome.
#include "src/quiz/quiz_loader.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/error_receiver.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/localization/text_localization_manager.h"
#include "src/logging/log_handler.h"
#include "src/quiz/answer_manager.h"
#include "src/quiz/quiz.h"
#include "src/quiz/timer.h"
#include "src/scene_loading/media_loading_process.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/server_calls/cloud_function_call.h"

namespace orvana {
namespace {

// Turns the server's question list into question objects tied to the popups of the scene.
// GetQuestion fetches and checks the reply, then Prepare keeps the questions whose anchor matches
// a popup, makes a QuestionBehaviour for each and registers it with the Quiz. Pictures are fetched
// by separate tasks that fill in the model later. QuizLoadingProcess awaits GetQuestion as a step
// of the load chain, while LoadQuestions starts the same fetch as a task of its own.
constexpr std::string_view kFetchErrorCategory = "Quiz Question Loading Network Error";

std::vector<engine::Handle<PopupQuizInteraction>> FindQuizPopups(engine::World& world) {
    std::vector<engine::Handle<PopupQuizInteraction>> popups;
    for (PopupQuizInteraction* popup : world.FindObjectsOfType<PopupQuizInteraction>(true))
        popups.emplace_back(popup);
    return popups;
}

// An expired session is the user's to know: it goes to the screen's error observers as every
// other expired-session reply does.
void ReportIfSessionExpired(const ErrorModel& error) {
    // Other errors are dropped here. An expired session without a code is reported as "401"; a
    // code that is present is passed on as it is.
    if (error.status != "UNAUTHENTICATED")
        return;
    if (ErrorReceiver* receiver = ErrorReceiver::Instance())
        receiver->Notify(
            ErrorModel::Make(error.code.empty() ? "401" : error.code, error.status, error.message));
}

}  // namespace

void QuestionBehaviour::AssignAdjacentPopupById(int id) {
    // The search is repeated only while the list is empty; once popups are found, later calls use
    // the stored handles.
    if (popupQuizzes.empty())
        popupQuizzes = FindQuizPopups(GetWorld());
    for (const auto& popup : popupQuizzes) {
        if (popup && popup->GetAnchorId() == id) {
            attachedPopupQuiz = popup;
            return;
        }
    }
}

void QuestionBehaviour::DisplayQuestion() {
    // A question without a popup is silently not shown, so Quiz can step over it without an error.
    if (PopupQuizInteraction* popup = attachedPopupQuiz.Get())
        popup->DisplayConfig(model);
}

void QuestionBehaviour::HideQuestion() {
    if (PopupQuizInteraction* popup = attachedPopupQuiz.Get())
        popup->Hide();
}

engine::Event<QuizLoader&>& QuizLoader::AnyQuestionsLoaded() {
    return engine::RunEvent<&QuizLoader::AnyQuestionsLoaded>();
}

std::string QuizLoader::QuestionImageAddress(std::string_view imageName) {
    // A question's picture sits in the scene's storage folder beside its media.
    return MediaLoadingProcess::ServerAddress(imageName);
}

void QuizLoader::LoadQuestions() {
    StartTask(GetQuestion());
}

engine::Task QuizLoader::GetQuestion() {
    // Offline use and the creator's own scenes end here, before a request is made and without
    // raising an error event.
    if (engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline")
        co_return;
    const std::string method = AppSettings::GetQuestionsURL();
    if (method.find(Quiz::kCreatorQuestions) != std::string::npos)
        co_return;

    OrvanaForm form;
    form.Fill("scene_uid", engine::PlayerPrefs::GetString(PrefsKey::SceneUID));
    auto call = CloudFunctionCall::Post(method, form);
    co_await call->Wait();

    // The failure tests must come before the result is read: the reply is converted to a question
    // collection only once it is known to be neither an error nor null.
    if (call->IsNetworkError() || call->IsHttpError()) {
        AnalyticsObject::Send(kFetchErrorCategory, "Network Error", call->Text());
        ReportIfSessionExpired(call->Error());
        co_return;
    }
    if (call->IsInvalidReply())
        co_return;
    if (call->IsError()) {
        AnalyticsObject::Send(kFetchErrorCategory, "JWT Token Expired",
                              call->Error().CreateToJSON());
        ReportIfSessionExpired(call->Error());
        co_return;
    }
    if (call->Result().is_null()) {
        if (engine::Text* text = errorText.Get())
            text->SetText(TextLocalizationManager::GetTranslatedText(kNoQuestionDataText));
        OnQuestionEmpty.Invoke();
        co_return;
    }
    questionsData = call->ResultAs<QuestionCollectionModel>();
    // Scoring is the server's: whatever correct answers a reply carries are not kept.
    for (QuestionModel& question : questionsData.questions)
        question.answers.clear();
    // Questions marked as not available end the load before the empty-list test, so
    // OnQuestionCountZero is not raised for them.
    if (!questionsData.questions_available)
        co_return;
    if (questionsData.questions.empty()) {
        if (engine::Text* text = errorText.Get())
            text->SetText(TextLocalizationManager::GetTranslatedText(kNoQuestionText));
        OnQuestionCountZero.Invoke();
        co_return;
    }
    Prepare(questionsData);
    AnyQuestionsLoaded().Invoke(*this);
}

void QuizLoader::Prepare(const QuestionCollectionModel& collection) {
    // The limit comes in whole minutes, so a limit of 10 sets the timer to 10 minutes and 0
    // seconds.
    if (Timer* timer = quizTimer.Get())
        timer->Config(collection.question_time_limit_minutes, 0);
    quizInteractions = FindQuizPopups(GetWorld());

    // Works on copies, because the loop below moves each question out while the collection must
    // stay whole for the answer store's length. With questions for anchors 3, 7 and 9 and one
    // popup each for 3 and 7, the question for 9 is left out.
    std::vector<QuestionModel> kept;
    for (const QuestionModel& question : collection.questions) {
        for (const auto& popup : quizInteractions) {
            if (popup && popup->GetAnchorId() == question.anchor)
                kept.push_back(question);
        }
    }

    Quiz* quiz = Quiz::Instance();
    kept_.clear();
    for (QuestionModel& question : kept) {
        // A template may already bring its QuestionBehaviour; one is added only where it is
        // missing, so plain objects and templates both work.
        engine::GameObject* object = questionTemplate.empty()
                                         ? GetWorld().CreateGameObject("Question")
                                         : GetWorld().Instantiate(questionTemplate);
        if (!object)
            continue;
        auto* behaviour = object->GetComponent<QuestionBehaviour>();
        if (!behaviour)
            behaviour = object->AddComponent<QuestionBehaviour>();
        // Both values are read before the question is moved into the behaviour; afterwards its
        // content can no longer be relied on.
        const bool hasPicture = !question.image_name.empty();
        const int anchor = question.anchor;
        behaviour->AssignModel(std::move(question));
        behaviour->AssignAdjacentPopupById(anchor);
        if (quiz)
            quiz->RegisterQuestion(behaviour);
        kept_.emplace_back(behaviour);
        // The download is started and not awaited, so neither the quiz nor the load chain waits
        // for pictures.
        if (hasPicture)
            StartTask(DownloadQuestionImage(behaviour));
    }
    if (AnswerManager* answers = AnswerManager::Instance())
        answers->InitiateLength(static_cast<int>(collection.questions.size()));
    ShowFloorButton();
}

void QuizLoader::ShowFloorButton() {
    if (engine::GameObject* button = takeQuizFloorButton.Get()) {
        if (auto* image = button->GetComponent<engine::Image>())
            image->SetEnabled(true);
        if (auto* press = button->GetComponent<engine::Button>())
            press->SetEnabled(true);
    }
    if (engine::Text* label = quizButtonText.Get())
        label->SetEnabled(true);
}

// Takes a handle by value because the task outlives the call that started it. A failed request or
// an unreadable image is logged and leaves the question without a picture.
engine::Task QuizLoader::DownloadQuestionImage(engine::Handle<QuestionBehaviour> question) {
    if (!question)
        co_return;
    auto request = engine::HttpRequest::Get(QuestionImageAddress(question->model.image_name));
    // These headers ask for a fresh copy, so a replaced picture is not served from a cache.
    request->SetHeader("Cache-Control", "max-age=0, no-cache, no-store");
    request->SetHeader("Pragma", "no-cache");
    request->SetHeader("Expect", "");
    // The limit is 32 * 1,048,576 = 33,554,432 bytes.
    request->SetMaxResponseBytes(kMaxPictureBytes);
    engine::AbortUnlessDone guard(request);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);
    if (request->Result() != engine::HttpResult::Success) {
        LogHandler::WriteToViewerLog("Question Image Load Error : " + request->Error());
        co_return;
    }
    std::string error;
    auto decoded = engine::ImageCodec::Decode(request->Bytes(), &error);
    if (!decoded) {
        LogHandler::WriteToViewerLog("Question Image Load Error : " + error);
        co_return;
    }
    // The handle is resolved again because the question object may have been destroyed during the
    // download; the picture is then dropped.
    if (QuestionBehaviour* target = question.Get())
        target->model.questionImage = std::make_shared<const engine::Texture>(std::move(*decoded));
}

engine::Task QuizLoadingProcess::Execute() {
    if (RadialProgressBar* progress = data_->ProgressBar.Get())
        progress->SetInfoText(
            TextLocalizationManager::GetTranslatedText(QuizLoader::kLoadQuizText));
    // Awaiting the fetch here holds the chain until the questions are prepared. Without a loader,
    // and after each early return in GetQuestion, the chain still goes on to RunNext.
    if (QuizLoader* loader = loader_.Get())
        co_await loader->GetQuestion();
    co_await RunNext();
}

}  // namespace orvana
