// Composition of the quiz: which control calls which step of the flow, the panels they show,
// and the statistics handler, set up once the load chain has completed.
#include "src/screens/viewer_quiz.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/account/account_error_observers.h"
#include "src/app_shell/error_receiver.h"
#include "src/app_shell/exit_application_menu_item.h"
#include "src/app_shell/leave_gate.h"
#include "src/app_shell/native_back_button.h"
#include "src/app_shell/orvana_quit.h"
#include "src/quiz/answer_manager.h"
#include "src/quiz/answer_panels.h"
#include "src/quiz/quiz.h"
#include "src/quiz/quiz_loader.h"
#include "src/quiz/timer.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_runtime/hud.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/portal_interaction.h"
#include "src/screens/screen_parts.h"
#include "src/screens/ui_composition.h"
#include "src/statistics/scene_data_handler.h"
#include "src/viewer_menu/viewer_menu_items.h"

namespace orvana {
namespace {

using screens::Label;
using screens::UiObject;

engine::Button* AddQuizButton(engine::World& world, std::string_view name,
                              engine::GameObject& parent, std::string_view label,
                              bool active = true) {
    engine::GameObject* object = UiObject(world, name, parent, active);
    object->AddComponent<engine::Image>();
    Label(world, "Label", *object, label);
    return object->AddComponent<engine::Button>();
}

engine::GameObject* QuizPanel(engine::World& world, std::string_view name,
                              engine::GameObject& parent, std::string_view text) {
    engine::GameObject* panel = UiObject(world, name, parent, false);
    Label(world, "Text", *panel, text);
    return panel;
}

// The action runs only while `target` lives; the objects it touches belong to the same screen.
template <typename T, typename Action>
void OnClick(engine::Button& button, T& target, Action action) {
    button.onClick.AddListener([handle = engine::Handle<T>(&target), action] {
        if (handle)
            action();
    });
}

void ComposeSingleSelection(engine::World& world, engine::GameObject& canvas) {
    engine::GameObject* panel = UiObject(world, ViewerQuizNames::SingleSelection, canvas, false);
    Label(world, "Text", *UiObject(world, "Question Panel", *panel), "");
    auto* quiz = panel->AddComponent<MultipleChoiceQuiz>();
    auto* radio = UiObject(world, "Choices", *panel)->AddComponent<QuizChoiceRadio>();
    for (int j = 0; j < ViewerQuizNames::kChoiceButtons; ++j) {
        engine::Button* button =
            AddQuizButton(world, "Choice " + std::to_string(j), radio->GetGameObject(), "");
        button->GetGameObject()
            .GetComponentInChildren<engine::Text>(true)
            ->GetGameObject()
            .AddComponent<ChoiceText>();
        auto* look = button->GetGameObject().AddComponent<ChoiceButtonUI>();
        quiz->choiceButtons.emplace_back(button);
        radio->buttonsUI.emplace_back(look);
        engine::Handle<MultipleChoiceQuiz> owner(quiz);
        engine::Handle<QuizChoiceRadio> choices(radio);
        button->onClick.AddListener([owner, choices, j] {
            if (owner)
                owner->setAnswer(j);
            if (choices)
                choices->Select(j);
        });
    }
    quiz->radio = radio;
}

void ComposeMultipleSelection(engine::World& world, engine::GameObject& canvas) {
    engine::GameObject* panel = UiObject(world, ViewerQuizNames::MultipleSelection, canvas, false);
    Label(world, "Text", *UiObject(world, "Question Panel", *panel), "");
    auto* quiz = panel->AddComponent<MultipleAnswerQuiz>();
    for (int i = 0; i < MultipleAnswerQuiz::kToggleCount; ++i) {
        engine::GameObject* object = UiObject(world, std::to_string(i), *panel);
        object->AddComponent<engine::Image>();
        engine::Text* label = Label(world, "Label", *object, "");
        label->GetGameObject().AddComponent<ChoiceText>();
        auto* toggle = object->AddComponent<engine::Toggle>();
        auto* answer = object->AddComponent<ToggleAnswer>();
        answer->toggle = toggle;
        answer->choiceButton = object->AddComponent<ChoiceButtonUI>();
        answer->text = label;
        answer->quiz = quiz;
        // A press of the toggle is the user operating it; the answer keeps the toggle's state.
        engine::Handle<ToggleAnswer> self(answer);
        toggle->onValueChanged.AddListener([self](bool) {
            if (self)
                self->OnBooleanChanged();
        });
        quiz->toggleAnswers.emplace_back(answer);
    }
}

}  // namespace

void ComposeAnswerPanels(engine::GameObject& quizCanvas) {
    engine::World& world = quizCanvas.GetWorld();
    ComposeSingleSelection(world, quizCanvas);
    ComposeMultipleSelection(world, quizCanvas);
}

void ComposeViewerQuiz(engine::World& world, LoadAssetsFromPersistenceFile& loader,
                       engine::GameObject& groundMenu) {
    engine::GameObject* canvas = world.CreateGameObject("Quiz Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;

    // The count-down and its display.
    engine::GameObject* timerObject =
        world.CreateGameObject(std::string(ViewerQuizNames::TimerController));
    auto* timer = timerObject->AddComponent<Timer>();
    auto* controller = timerObject->AddComponent<TimerController>();
    controller->timer = timer;
    engine::Text* timer_text = Label(world, ViewerQuizNames::TimerText, *canvas, "");
    screens::Dock(&timer_text->GetGameObject(), {0.5f, 1}, {0, -16}, {300, 36});
    timer_text->GetGameObject().AddComponent<TimerView>();

    // The answer store and its busy panel.
    auto* answers = world.CreateGameObject(std::string(ViewerQuizNames::AnswerManager))
                        ->AddComponent<AnswerManager>();
    answers->loadingPanel =
        QuizPanel(world, ViewerQuizNames::SubmittingPanel, *canvas, "Submitting answers...");
    // A failed submission says so; trying again sends the kept answers once more.
    engine::GameObject* failed =
        QuizPanel(world, ViewerQuizNames::SubmissionFailedPanel, *canvas,
                  "The answers could not be sent. Check the connection and try again.");
    screens::Place(failed, 0, 0, 720, 180);
    failed->AddComponent<engine::Image>()->color = engine::Color{0.08f, 0.1f, 0.2f, 0.9f};
    screens::Place(&failed->GetComponentInChildren<engine::Text>(true)->GetGameObject(), 0, 40, 680,
                   60);
    engine::Button* retry =
        AddQuizButton(world, ViewerQuizNames::RetrySubmission, *failed, "Try Again");
    screens::PlaceControl(&retry->GetGameObject(), 0, -40, 240, 56);
    retry->GetGameObject().GetComponent<engine::Image>()->color =
        engine::Color{0.16f, 0.45f, 0.82f, 1};
    OnClick(*retry, *answers, [answers] { answers->RetrySubmission(); });
    answers->submissionFailedPanel = failed;

    // The quiz and its panels.
    auto* quiz = world.CreateGameObject(std::string(ViewerQuizNames::Quiz))->AddComponent<Quiz>();
    quiz->quizTimer = controller;
    quiz->playerUI = &groundMenu;
    quiz->quizLoadingPanel =
        QuizPanel(world, ViewerQuizNames::CheckingPanel, *canvas, "Checking quiz...");
    engine::GameObject* result = QuizPanel(world, ViewerQuizNames::ResultPanel, *canvas, "");
    quiz->timeIsUpPanel = result;
    answers->postQuizHud = result->AddComponent<HUD>();
    OnClick(*AddQuizButton(world, ViewerQuizNames::CloseResult, *result, "Close"), *result,
            [result] { result->SetActive(false); });

    engine::GameObject* taken = QuizPanel(world, ViewerQuizNames::AlreadyTakenPanel, *canvas,
                                          "You have already taken this quiz.");
    quiz->alreadyTakeQuizPanel = taken;
    OnClick(*AddQuizButton(world, ViewerQuizNames::CloseAlreadyTaken, *taken, "Close"), *quiz,
            [quiz, taken] {
                taken->SetActive(false);
                quiz->End();
            });

    engine::Button* start =
        AddQuizButton(world, ViewerQuizNames::StartQuizButton, *canvas, "Start Quiz", false);
    quiz->startButton = &start->GetGameObject();
    OnClick(*start, *quiz, [quiz, start] {
        start->GetGameObject().SetActive(false);
        quiz->Begin();
    });

    engine::GameObject* endPanel = QuizPanel(world, ViewerQuizNames::QuizEndPanel, *canvas,
                                             "You reached the end of the quiz.");
    auto* quizEnd = endPanel->AddComponent<QuizEnd>();
    quizEnd->childs = {endPanel};
    quiz->quizEnd = quizEnd;
    quiz->onReachedEndOfQuiz.AddListener([quizEnd, quiz] {
        if (quiz->IsRunning())
            quizEnd->Display();
    });
    OnClick(*AddQuizButton(world, ViewerQuizNames::BackToQuiz, *endPanel, "Back"), *quizEnd,
            [quizEnd] { quizEnd->BackToQuiz(); });
    OnClick(*AddQuizButton(world, ViewerQuizNames::SubmitQuiz, *endPanel, "Submit"), *quiz,
            [quiz] { quiz->End(); });

    // Finishing early asks first; "No" brings back the question it covers.
    engine::GameObject* abandon =
        QuizPanel(world, ViewerQuizNames::AbandonPanel, *canvas, "Finish the quiz now?");
    quiz->onStartAbandon.AddListener([quiz, abandon] {
        if (!quiz->IsRunning())
            return;
        quiz->TryAbandon();
        abandon->SetActive(true);
    });
    quiz->onAbandonCanceled.AddListener([abandon] { abandon->SetActive(false); });
    OnClick(*AddQuizButton(world, ViewerQuizNames::AbandonYes, *abandon, "Yes"), *quiz,
            [quiz, abandon] {
                abandon->SetActive(false);
                quiz->End();
            });
    OnClick(*AddQuizButton(world, ViewerQuizNames::AbandonNo, *abandon, "No"), *quiz,
            [quiz] { quiz->RetraceLastEvent(); });

    // An expired session met by the question fetch is shown as on the other screens.
    auto* expired = UiObject(world, ViewerQuizNames::SessionExpiredPanel, *canvas, false);
    Label(world, "Text", *expired, "Your session has expired. Please sign in again.");
    ComposeErrorReceiver(world)->_observers.emplace_back(
        expired->AddComponent<SessionExpiredError>());

    // The question loader: the floor menu's take-quiz button, hidden until questions arrive.
    auto* questions = loader._quizLoader.Get();
    if (questions) {
        questions->quizTimer = timer;
        engine::Button* take =
            AddQuizButton(world, ViewerQuizNames::TakeQuizButton, groundMenu, "Take Quiz");
        questions->takeQuizFloorButton = &take->GetGameObject();
        questions->quizButtonText =
            take->GetGameObject().GetComponentInChildren<engine::Text>(true);
        take->SetEnabled(false);
        take->GetGameObject().GetComponent<engine::Image>()->SetEnabled(false);
        questions->quizButtonText->SetEnabled(false);
        OnClick(*take, *quiz, [quiz] { quiz->PreQuiz(); });
        // Above the loading rings, clear of the timer and the diagnostics.
        questions->errorText = Label(world, ViewerQuizNames::QuestionErrorText, *canvas, "");
        screens::Place(&questions->errorText->GetGameObject(), 0, 150, 800, 60);
    }
    // The ground menu's assessment item shows the kinds this screen offers: the quiz.
    engine::GameObject* kinds = UiObject(world, "Assessment Kinds", groundMenu);
    auto* kindsMenu = kinds->AddComponent<AssessmentKindsMenu>();
    auto* availability = kinds->AddComponent<AssessmentAvailability>();
    availability->allowedAssessments = {"Quiz"};
    constexpr std::string_view kKinds[] = {"Quiz", "Decision Making", "SOP", "Assembly",
                                           "Conversational"};
    std::vector<engine::Button*> kindButtons;
    for (std::string_view kind : kKinds) {
        engine::Button* button =
            AddQuizButton(world, std::string(kind) + " Assessment", *kinds, kind, false);
        button->SetEnabled(false);
        kindsMenu->assessmentButtons.emplace_back(&button->GetGameObject());
        kindButtons.push_back(button);
    }
    availability->quizButton = kindButtons[0];
    availability->decisionMakingButton = kindButtons[1];
    availability->sopButton = kindButtons[2];
    availability->assemblyButton = kindButtons[3];
    availability->conversationalButton = kindButtons[4];
    OnClick(*kindButtons[0], *quiz, [quiz] { quiz->PreQuiz(); });

    engine::Handle<Quiz> quizHandle(quiz);
    loader.playerStartHooks.setQuizStartingCondition =
        [quizHandle](const engine::Vector3& position, const engine::Quaternion& rotation) {
            if (Quiz* target = quizHandle.Get())
                target->setQuizStartingCondition(position.x, position.y, position.z, rotation.x,
                                                 rotation.y, rotation.z, rotation.w);
        };

    // The statistics: collected from the end of the load on; the quit item waits for their post.
    auto* statistics = world.CreateGameObject(std::string(ViewerQuizNames::SceneDataHandler))
                           ->AddComponent<SceneDataHandler>();
    engine::Handle<SceneDataHandler> statisticsHandle(statistics);
    loader._onLoadAssetFinished.AddListener([statisticsHandle] {
        if (SceneDataHandler* handler = statisticsHandle.Get())
            handler->SetupHandler();
    });
    // Pressing the quit item posts the visit and quits once the post has ended.
    if (auto* exit = groundMenu.GetComponentInChildren<ExitApplicationMenuItem>(true)) {
        exit->SetSceneDataCreated(statistics, &statistics->OnSceneDataCreated);
        auto* button = exit->GetGameObject().GetComponent<engine::Button>();
        if (!button)
            button = exit->GetGameObject().AddComponent<engine::Button>();
        // The press no longer quits at once: it posts, and the post's event quits.
        button->onClick.RemoveAllListeners();
        engine::Handle<ExitApplicationMenuItem> item(exit);
        button->onClick.AddListener([item, statisticsHandle] {
            if (!item || !statisticsHandle)
                return;
            item->Register();
            statisticsHandle->CreateSceneData();
        });
    }
    // The gallery item waits for the same post; the ground menu asks for it.
    if (auto* gallery = groundMenu.GetComponentInChildren<GoToGalleryMenuItem>(true))
        gallery->SetSceneDataCreated(statistics, &statistics->OnSceneDataCreated);
    if (auto* menu = groundMenu.GetComponent<GroundMenuAndCanvasManager>()) {
        menu->OnLeaveRequested.AddListener([statisticsHandle] {
            if (SceneDataHandler* handler = statisticsHandle.Get())
                handler->CreateSceneData();
        });
    }
    // The other ways out wait for the same post, a bounded time: a confirmed portal, the app
    // button (back to the gallery) and the back key (quit).
    const LeaveGate gate = [statisticsHandle](std::function<void()> leave) {
        if (SceneDataHandler* handler = statisticsHandle.Get())
            handler->PostThenLeave(std::move(leave));
        else
            leave();
    };
    if (auto* portals = world.FindObjectOfType<PortalManager>())
        portals->beforeLeaving = gate;
    if (auto* appButton = world.FindObjectOfType<NativeBackButton>())
        appButton->beforeLeaving = gate;
    if (auto* backKey = world.FindObjectOfType<OrvanaQuit>())
        backKey->beforeLeaving = gate;
}

}  // namespace orvana
