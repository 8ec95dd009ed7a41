// A small viewer screen for the quiz tests: the test environment of the load tests, the quiz,
// its timer, the answer store and the question loader, and quiz popups with their answer panels
// composed as on the viewer screens. Replies come from the fake transport.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/quiz/answer_manager.h"
#include "src/quiz/answer_panels.h"
#include "src/quiz/quiz.h"
#include "src/quiz/quiz_loader.h"
#include "src/quiz/timer.h"
#include "src/scene_loading/scene_model.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/screens/interaction_templates.h"
#include "src/screens/viewer_quiz.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana::testing {

// Ends in a slash because ReplyQuestions, Reply and RequestsTo append a bare function name to it.
// A reply and the later lookup of its requests therefore agree on the URL.
inline constexpr const char* kFunctions = "http://functions.test/";

// All the setup is in the constructor, so a test or a derived suite starts with the screen wired.
// A test adds its popups with AddPopup, then calls BeginQuiz, which loads the questions and passes
// the eligibility check. env is declared before world, so the world is destroyed first, while the
// environment with its fake transport still exists.
struct QuizFixture : ::testing::Test {
    LoadTestEnvironment env;
    TestWorld world;
    engine::GameObject* player = nullptr;
    engine::GameObject* result = nullptr;
    Quiz* quiz = nullptr;
    Timer* timer = nullptr;
    TimerController* controller = nullptr;
    AnswerManager* answers = nullptr;
    QuizLoader* loader = nullptr;
    std::vector<PopupQuizInteraction*> popups;
    std::vector<std::string> steps;
    engine::ListenerId step_listener = 0;

    // The preferences are written before any component is created, so no component can start with
    // another scene or classroom than this one.
    QuizFixture() {
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "online");
        engine::PlayerPrefs::SetString(PrefsKey::SceneUID, "scn-1");
        engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, "kls-1");
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorID, "sari");
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneName, "Tata Surya");
        UseClassroomScene();
        // AnyQuizStep is reached through the class and not through this quiz, so the listener
        // would outlive the fixture if it were not removed. The step is copied into a string
        // because a string_view does not own its text.
        step_listener = Quiz::AnyQuizStep().AddListener(
            [this](std::string_view step, Quiz&) { steps.emplace_back(step); });

        RegisterInteractionTemplates(world);
        // The scope lasts until the constructor returns, so the links between timer, quiz, panels
        // and loader are all set before it closes.
        engine::World::BuildScope build(world);
        world.CreateGameObject("Analytics")->AddComponent<AnalyticsObject>();
        player = world.CreateGameObject("Player");
        player->SetTag("Player");
        engine::GameObject* timerObject = world.CreateGameObject("Timer Controller");
        timer = timerObject->AddComponent<Timer>();
        controller = timerObject->AddComponent<TimerController>();
        controller->timer = timer;
        world.CreateGameObject("Timer Text")
            ->AddComponent<engine::Text>()
            ->GetGameObject()
            .AddComponent<TimerView>();
        answers = world.CreateGameObject("Answers")->AddComponent<AnswerManager>();
        result = world.CreateGameObject("Result");
        world.CreateGameObject("Result Text", &result->GetTransform())
            ->AddComponent<engine::Text>();
        // Hidden at first, so that a test finding it active knows that the quiz has shown a
        // result.
        result->SetActive(false);
        quiz = world.CreateGameObject("Quiz")->AddComponent<Quiz>();
        quiz->quizTimer = controller;
        quiz->timeIsUpPanel = result;
        // The first letter picks the field that receives the panel: "Start" goes to startButton,
        // "Taken" to alreadyTakeQuizPanel, and "Checking", matching neither letter, to
        // quizLoadingPanel. A new name needs a letter of its own, or it overwrites one of these.
        for (const char* name : {"Start", "Taken", "Checking"}) {
            engine::GameObject* panel = world.CreateGameObject(name);
            panel->SetActive(false);
            (name[0] == 'S'   ? quiz->startButton
             : name[0] == 'T' ? quiz->alreadyTakeQuizPanel
                              : quiz->quizLoadingPanel) = panel;
        }
        world.CreateGameObject("State Manager")->AddComponent<OrvanaStateManager>();
        loader = world.CreateGameObject("Quiz Loader")->AddComponent<QuizLoader>();
        loader->quizTimer = timer;
        loader->takeQuizFloorButton = world.CreateGameObject("Take Quiz");
        // Disabled here, so FloorButtonOn() turns true only once something has enabled the button.
        loader->takeQuizFloorButton->AddComponent<engine::Button>()->SetEnabled(false);
        loader->errorText = world.CreateGameObject("Error")->AddComponent<engine::Text>();
    }
    // The listener captures this fixture. Left registered, it would write into the destroyed steps
    // vector when a later test's quiz reports a step.
    ~QuizFixture() override { Quiz::AnyQuizStep().RemoveListener(step_listener); }

    // The constructor's default. Both methods change together, so that questions and scores belong
    // to the same kind of scene; a test calls UseOwnScene() afterwards to replace them.
    static void UseClassroomScene() {
        engine::PlayerPrefs::SetString(PrefsKey::QuestionLoadMethod, "viewerGetQuestionsFromScene");
        engine::PlayerPrefs::SetString(PrefsKey::ScoreLoadMethod, "viewerSubmitQuestionAnswers");
    }
    static void UseOwnScene() {
        engine::PlayerPrefs::SetString(PrefsKey::QuestionLoadMethod,
                                       "creatorGetQuestionsFromScene");
        engine::PlayerPrefs::SetString(PrefsKey::ScoreLoadMethod, "creatorSubmitQuestionAnswers");
    }

    // A popup anchor from the viewer's template, with its quiz canvas and answer panels.
    PopupQuizInteraction* AddPopup(int anchor) {
        // The constructor's scope has closed by now, so a popup needs its own, open until the
        // anchor is set.
        engine::World::BuildScope build(world);
        engine::GameObject* root = world.Instantiate(*InteractionTemplatePath(0));
        auto* popup = root->AddComponent<PopupQuizInteraction>();
        popup->setAnchorId(anchor);
        // Kept in the order of the calls, not by anchor: after AddPopup(1), popups[0] is the popup
        // with anchor 1.
        popups.push_back(popup);
        return popup;
    }

    // The anchor must equal that of an added popup for the question to have a place to appear. The
    // order also numbers the text, so order 2 reads "Question 2".
    static nlohmann::json Question(int order, int anchor, std::vector<std::string> choices,
                                   std::string type = "multiple_choice") {
        return {{"text", "Question " + std::to_string(order)},
                {"type", type},
                {"order", order},
                {"choices", choices},
                {"answers", {0}},
                {"anchor", anchor},
                {"score", 1},
                {"image_name", ""},
                {"image_path", ""}};
    }
    // The minutes are JSON and not an int, so that a test can send a limit of the wrong type, such
    // as "five". Only the viewer's function is given this reply, so it serves classroom scenes and
    // not those of UseOwnScene().
    void ReplyQuestions(const nlohmann::json& questions, const nlohmann::json& minutes = 5) {
        nlohmann::json reply = {{"result",
                                 {{"questions_available", true},
                                  {"questions", questions},
                                  {"question_time_limit_minutes", minutes}}}};
        env.fake->ReplyToUrl(std::string(kFunctions) + "viewerGetQuestionsFromScene",
                             engine::FakeReply::Ok(reply.dump()));
    }
    // Runs the loader's fetch to its end.
    void LoadQuestions() {
        loader->LoadQuestions();
        // The request completes over frames, so the world must be stepped before the questions can
        // be used.
        world.StepFrames(5);
    }
    void Reply(const std::string& function, const std::string& body, int times = 1) {
        env.fake->ReplyToUrl(std::string(kFunctions) + function, engine::FakeReply::Ok(body),
                             times);
    }
    std::vector<std::shared_ptr<engine::HttpRequest>> RequestsTo(const std::string& function) {
        return env.fake->RequestsTo(std::string(kFunctions) + function);
    }
    // The answer panel shown on a popup now, or null.
    template <typename Panel>
    Panel* Shown(PopupQuizInteraction& popup) {
        // The argument true brings in inactive panels too, and ActiveInHierarchy then drops them.
        // A panel that is active itself but sits under a hidden parent does not count as shown.
        for (Panel* panel : popup.GetGameObject().GetComponentsInChildren<Panel>(true)) {
            if (panel->GetGameObject().ActiveInHierarchy())
                return panel;
        }
        return nullptr;
    }
    bool FloorButtonOn() const {
        return loader->takeQuizFloorButton->GetComponent<engine::Button>()->Enabled();
    }
    std::string ResultText() const {
        // The argument true finds the text even while the result panel is hidden.
        return result->GetComponentInChildren<engine::Text>(true)->GetText();
    }
    // A quiz of these questions loaded and begun (the eligibility check answered true).
    void BeginQuiz(const nlohmann::json& questions, const nlohmann::json& minutes = 5) {
        ReplyQuestions(questions, minutes);
        LoadQuestions();
        // Queued before PreQuiz() sends the check. The frames after it let the answer arrive, and
        // only then does Begin() start the quiz.
        Reply("accountCanTakeQuiz", R"({"result": true})");
        quiz->PreQuiz();
        world.StepFrames(3);
        quiz->Begin();
    }
};

}  // namespace orvana::testing
