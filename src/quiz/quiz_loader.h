// The scene's questions: the load chain's last step fetches them through the function the
// gallery chose ("QuestionLoadMethod"; none offline or for the user's own scenes), matches each
// to the quiz popup its "anchor" names, downloads their pictures, and hands them to the quiz,
// the answer store and the timer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"
#include "src/scene_loading/question_model.h"

namespace orvana {

class PopupQuizInteraction;
class Timer;

// One kept question and the popup it is shown on.
class QuestionBehaviour : public engine::Component {
public:
    QuestionModel model;
    engine::Handle<PopupQuizInteraction> attachedPopupQuiz;
    std::vector<engine::Handle<PopupQuizInteraction>> popupQuizzes;  // found on first use

    void AssignModel(QuestionModel question) { model = std::move(question); }
    // Attaches the first quiz popup whose anchor id is `id`; none found: nothing attached.
    void AssignAdjacentPopupById(int id);
    void DisplayQuestion();
    void HideQuestion();
};

class QuizLoader : public engine::Component {
public:
    static constexpr std::string_view kLoadQuizText = "Load Quiz";
    static constexpr std::string_view kNoQuestionDataText =
        "Error : No Question Data available, please check your quiz data or internet connection "
        "and try again again";
    static constexpr std::string_view kNoQuestionText =
        "Error : No Question available, please check your quiz data or internet connection and "
        "try again again.";
    // Question pictures larger than this are refused.
    static constexpr std::size_t kMaxPictureBytes = std::size_t(32) << 20;

    // --- references, set when the screen is composed
    engine::Handle<Timer> quizTimer;
    engine::Handle<engine::GameObject> takeQuizFloorButton;
    engine::Handle<engine::Text> quizButtonText;
    std::string questionTemplate;  // template path of a QuestionBehaviour object; "" builds one
    engine::Handle<engine::Text> errorText;
    engine::Event<> OnQuestionCountZero;
    engine::Event<> OnQuestionEmpty;

    // --- state
    QuestionCollectionModel questionsData;
    std::vector<engine::Handle<PopupQuizInteraction>> quizInteractions;

    engine::Task GetQuestion();
    void LoadQuestions();
    engine::Task DownloadQuestionImage(engine::Handle<QuestionBehaviour> question);

    // The question objects made by the last load, in registration order.
    const std::vector<engine::Handle<QuestionBehaviour>>& KeptQuestions() const { return kept_; }
    // Raised for every question fetch that was sent, for the driver.
    static engine::Event<QuizLoader&>& AnyQuestionsLoaded();

    // The address of a question's picture.
    static std::string QuestionImageAddress(std::string_view imageName);

private:
    void Prepare(const QuestionCollectionModel& collection);
    void ShowFloorButton();

    std::vector<engine::Handle<QuestionBehaviour>> kept_;
};

// The load chain's last step.
class QuizLoadingProcess : public IProcess {
public:
    QuizLoadingProcess(std::shared_ptr<AssetLoadData> data, engine::Handle<QuizLoader> loader,
                       engine::Handle<engine::GameObject> groundMenu)
        : data_(std::move(data)), loader_(std::move(loader)), ground_menu_(std::move(groundMenu)) {}

    engine::Task Execute() override;

private:
    std::shared_ptr<AssetLoadData> data_;
    engine::Handle<QuizLoader> loader_;
    engine::Handle<engine::GameObject> ground_menu_;
};

}  // namespace orvana
