// Composition of the quiz: which control calls which step of the flow, the panels they show,
// and the statistics handler, set up once the load chain has completed.
#include "src/screens/viewer_quiz.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"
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
#include "src/widgets/column_layout.h"
#include "src/widgets/orbiting_circle_bar.h"

namespace orvana {
namespace {

using screens::Label;
using screens::UiObject;
namespace style = engine::ui_style;

// A question card's inner width (the card is 600 units across, ui_style's padding on each side).
constexpr float kQuestionWidth = 552;
constexpr float kChoiceHeight = 48;
constexpr float kChoiceIcon = 28;
// The quiz's own cards (start, checking, result, end, abandon...): their width.
constexpr float kQuizPanelWidth = 520;
constexpr float kQuizPanelInner = kQuizPanelWidth - 2 * style::kPadding;
// On the ground menu (its canvas units, viewer_objects.cpp): the take-quiz button under the main
// button, the assessment kinds above the open items.
constexpr float kTakeQuizY = -40;
constexpr float kTakeQuizWidth = 200;
constexpr float kKindsY = 248;

engine::Button* AddQuizButton(engine::World& world, std::string_view name,
                              engine::GameObject& parent, std::string_view label,
                              bool active = true,
                              screens::ButtonLook look = screens::ButtonLook::Primary) {
    engine::GameObject* object = UiObject(world, name, parent, active);
    object->AddComponent<engine::Image>();
    Label(world, "Label", *object, label);
    auto* button = object->AddComponent<engine::Button>();
    screens::Place(object, 0, 0, 200, style::kControlHeight);
    screens::DressButton(*object, look);
    return button;
}

// A text of a card, `lines` lines of its role high.
engine::Text* CardText(engine::World& world, std::string_view name, engine::GameObject& card,
                       std::string_view text, screens::TextRole role, int lines) {
    engine::Text* label = screens::StyledText(world, name, card, text, role);
    const float size = role == screens::TextRole::Title     ? style::kTitleFontSize
                       : role == screens::TextRole::Heading ? style::kHeadingFontSize
                                                            : style::kBodyFontSize;
    screens::Place(&label->GetGameObject(), 0, 0, kQuizPanelInner,
                   std::ceil(size * 1.2f * static_cast<float>(lines)) + 4);
    return label;
}

// A quiz card: its own world-space canvas, hidden until the flow shows it, then standing 2 m in
// front of the student at eye height. Its message is the text "Text".
engine::GameObject* QuizPanel(engine::World& world, std::string_view name, std::string_view text,
                              screens::TextRole role = screens::TextRole::Heading, int lines = 2) {
    engine::GameObject* card =
        screens::WorldCard(world, name, nullptr, {kQuizPanelWidth, 200}, false);
    card->AddComponent<PanelInView>();
    CardText(world, "Text", *card, text, role, lines);
    return card;
}

// Lays a quiz card out: its message (and `more` rows) above its buttons.
void LayOutQuizCard(engine::GameObject& card, std::vector<engine::GameObject*> rows,
                    std::vector<engine::Button*> buttons) {
    if (engine::Transform* text = card.GetTransform().Find("Text"))
        rows.insert(rows.begin(), &text->GetGameObject());
    std::vector<engine::GameObject*> controls;
    for (engine::Button* button : buttons)
        controls.push_back(&button->GetGameObject());
    screens::LayOutCard(card, rows, controls);
}

// The busy spinner of a card that waits for the server.
engine::GameObject* Spinner(engine::World& world, engine::GameObject& card) {
    return &screens::BusySpinner(world, "Busy", card)->GetGameObject();
}

// The action runs only while `target` lives; the objects it touches belong to the same screen.
template <typename T, typename Action>
void OnClick(engine::Button& button, T& target, Action action) {
    // The handle is tested at press time, not when the listener is added. Raw pointers inside the
    // action get no check of their own, so the target must be one whose life covers them.
    button.onClick.AddListener([handle = engine::Handle<T>(&target), action] {
        if (handle)
            action();
    });
}

// A question's text at the top of an answer view, as many lines high as it needs.
void QuestionText(engine::World& world, engine::GameObject& view) {
    engine::GameObject* panel = UiObject(world, "Question Panel", view);
    screens::Place(panel, 0, 0, kQuestionWidth, 0);
    panel->AddComponent<ColumnLayout>()->maxTextHeight = 4 * 1.2f * style::kHeadingFontSize;
    engine::Text* text = screens::StyledText(world, "Text", *panel, "", screens::TextRole::Heading,
                                             engine::TextAnchor::UpperLeft);
    screens::Place(&text->GetGameObject(), 0, 0, kQuestionWidth, 0);
}

// A choice: a button across the card with its mark (a ring, or a box, filled when chosen: the
// answer panels swap its picture) at the left and its text beside it.
void DressChoice(engine::World& world, engine::GameObject& choice, ChoiceButtonUI& look,
                 bool severalAnswers) {
    screens::Place(&choice, 0, 0, kQuestionWidth, kChoiceHeight);
    screens::DressButton(choice, screens::ButtonLook::Secondary);
    engine::GameObject* mark = UiObject(world, "Mark", choice);
    screens::Dock(mark, {0, 0.5f}, {style::kSpacing, 0}, {kChoiceIcon, kChoiceIcon});
    auto* image = mark->AddComponent<engine::Image>();
    image->color = style::kText;
    look.image = image;
    look.deselectedSprite =
        screens::IconSprite(severalAnswers ? screens::Icon::BoxOff : screens::Icon::RadioOff);
    look.selectedSprite =
        screens::IconSprite(severalAnswers ? screens::Icon::BoxOn : screens::Icon::RadioOn);
    image->sprite = look.deselectedSprite;
    look.deselectedTextColor = style::kText;
    look.selectedTextColor = style::kReticleHover;
    if (engine::Text* label = choice.GetComponentInChildren<engine::Text>(true)) {
        look.text = label;
        screens::DressText(*label, screens::TextRole::Body, engine::TextAnchor::MiddleLeft);
        const float left = 2 * style::kSpacing + kChoiceIcon;
        screens::Place(&label->GetGameObject(), (left - style::kSpacing) / 2, 0,
                       kQuestionWidth - left - style::kSpacing, kChoiceHeight - 8);
    }
}

// An answer view under the question card: the question's text above its choices, closing up
// around the choices a question does not use.
engine::GameObject* AnswerView(engine::World& world, std::string_view name,
                               engine::GameObject& canvas) {
    engine::GameObject* panel = UiObject(world, name, canvas, false);
    screens::Place(panel, 0, 0, kQuestionWidth, 0);
    panel->AddComponent<ColumnLayout>()->spacing = style::kSpacing;
    QuestionText(world, *panel);
    return panel;
}

void ComposeSingleSelection(engine::World& world, engine::GameObject& canvas) {
    engine::GameObject* panel = AnswerView(world, ViewerQuizNames::SingleSelection, canvas);
    auto* quiz = panel->AddComponent<MultipleChoiceQuiz>();
    engine::GameObject* choices_object = UiObject(world, "Choices", *panel);
    screens::Place(choices_object, 0, 0, kQuestionWidth, 0);
    choices_object->AddComponent<ColumnLayout>()->spacing = 8;
    auto* radio = choices_object->AddComponent<QuizChoiceRadio>();
    for (int j = 0; j < ViewerQuizNames::kChoiceButtons; ++j) {
        engine::Button* button =
            AddQuizButton(world, "Choice " + std::to_string(j), radio->GetGameObject(), "");
        button->GetGameObject()
            .GetComponentInChildren<engine::Text>(true)
            ->GetGameObject()
            .AddComponent<ChoiceText>();
        auto* look = button->GetGameObject().AddComponent<ChoiceButtonUI>();
        DressChoice(world, button->GetGameObject(), *look, false);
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
    engine::GameObject* panel = AnswerView(world, ViewerQuizNames::MultipleSelection, canvas);
    panel->GetComponent<ColumnLayout>()->spacing = 8;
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
        DressChoice(world, *object, *answer->choiceButton, true);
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

// The count-down at the top of the view while the quiz runs: a small card that moves with the
// view, above the question card.
engine::Text* ComposeTimerDisplay(engine::World& world) {
    engine::GameObject* chip = screens::WorldCard(world, "Quiz Timer", nullptr, {150, 40}, false);
    auto* place = chip->AddComponent<PanelInView>();
    place->follow = true;
    place->elevation = 27;
    engine::Text* text = screens::StyledText(world, ViewerQuizNames::TimerText, *chip, "",
                                             screens::TextRole::Heading);
    screens::Place(&text->GetGameObject(), 0, 0, 140, 36);
    text->GetGameObject().AddComponent<TimerView>();
    engine::Handle<engine::GameObject> shown(chip);
    Quiz::AnyQuizStep().AddListener([shown](std::string_view action, Quiz&) {
        engine::GameObject* object = shown.Get();
        if (!object)
            return;
        if (action == "begin")
            object->SetActive(true);
        else if (action == "finish")
            object->SetActive(false);
    });
    return text;
}

}  // namespace

// Takes the world from the canvas, so it needs nothing from ComposeViewerQuiz and can be run for
// each popup canvas on its own.
void ComposeAnswerPanels(engine::GameObject& quizCanvas) {
    engine::World& world = quizCanvas.GetWorld();
    ComposeSingleSelection(world, quizCanvas);
    ComposeMultipleSelection(world, quizCanvas);
}

void ComposeViewerQuiz(engine::World& world, LoadAssetsFromPersistenceFile& loader,
                       engine::GameObject& groundMenu) {
    // The count-down and its display.
    engine::GameObject* timerObject =
        world.CreateGameObject(std::string(ViewerQuizNames::TimerController));
    auto* timer = timerObject->AddComponent<Timer>();
    auto* controller = timerObject->AddComponent<TimerController>();
    controller->timer = timer;
    ComposeTimerDisplay(world);

    // The answer store and its busy card.
    auto* answers = world.CreateGameObject(std::string(ViewerQuizNames::AnswerManager))
                        ->AddComponent<AnswerManager>();
    engine::GameObject* submitting =
        QuizPanel(world, ViewerQuizNames::SubmittingPanel, "Submitting answers...");
    LayOutQuizCard(*submitting, {Spinner(world, *submitting)}, {});
    answers->loadingPanel = submitting;
    // A failed submission says so; trying again sends the kept answers once more.
    engine::GameObject* failed =
        QuizPanel(world, ViewerQuizNames::SubmissionFailedPanel,
                  "The answers could not be sent. Check the connection and try again.",
                  screens::TextRole::Body, 3);
    engine::Button* retry =
        AddQuizButton(world, ViewerQuizNames::RetrySubmission, *failed, "Try Again");
    OnClick(*retry, *answers, [answers] { answers->RetrySubmission(); });
    LayOutQuizCard(*failed, {}, {retry});
    answers->submissionFailedPanel = failed;

    // The quiz and its cards.
    auto* quiz = world.CreateGameObject(std::string(ViewerQuizNames::Quiz))->AddComponent<Quiz>();
    quiz->quizTimer = controller;
    quiz->playerUI = &groundMenu;
    engine::GameObject* checking =
        QuizPanel(world, ViewerQuizNames::CheckingPanel, "Checking quiz...");
    LayOutQuizCard(*checking, {Spinner(world, *checking)}, {});
    quiz->quizLoadingPanel = checking;
    // The score: "Quiz finished !!" (or "Time is up.") over "Your score : N", large.
    engine::GameObject* result =
        QuizPanel(world, ViewerQuizNames::ResultPanel, "", screens::TextRole::Title, 2);
    quiz->timeIsUpPanel = result;
    answers->postQuizHud = result->AddComponent<HUD>();
    engine::Button* closeResult = AddQuizButton(world, ViewerQuizNames::CloseResult, *result,
                                                "Close", true, screens::ButtonLook::Secondary);
    OnClick(*closeResult, *result, [result] { result->SetActive(false); });
    LayOutQuizCard(*result, {}, {closeResult});

    engine::GameObject* taken =
        QuizPanel(world, ViewerQuizNames::AlreadyTakenPanel, "You have already taken this quiz.");
    quiz->alreadyTakeQuizPanel = taken;
    engine::Button* closeTaken = AddQuizButton(world, ViewerQuizNames::CloseAlreadyTaken, *taken,
                                               "Close", true, screens::ButtonLook::Secondary);
    OnClick(*closeTaken, *quiz, [quiz, taken] {
        taken->SetActive(false);
        quiz->End();
    });
    LayOutQuizCard(*taken, {}, {closeTaken});

    // The start control is the start card: what the quiz holds, and its button.
    engine::GameObject* startCard =
        QuizPanel(world, ViewerQuizNames::StartPanel, "Quiz", screens::TextRole::Title, 1);
    engine::Text* summary = CardText(world, "Summary", *startCard, "", screens::TextRole::Body, 2);
    engine::Button* start =
        AddQuizButton(world, ViewerQuizNames::StartQuizButton, *startCard, "Start Quiz");
    quiz->startButton = startCard;
    OnClick(*start, *quiz, [quiz, startCard] {
        startCard->SetActive(false);
        quiz->Begin();
    });
    LayOutQuizCard(*startCard, {&summary->GetGameObject()}, {start});

    engine::GameObject* endPanel =
        QuizPanel(world, ViewerQuizNames::QuizEndPanel, "You reached the end of the quiz.");
    auto* quizEnd = endPanel->AddComponent<QuizEnd>();
    quizEnd->childs = {endPanel};
    // Its cards stand where the question did: the popups go while one covers the quiz.
    quizEnd->enablePopups = [&world](bool enable) {
        if (PopupFacade* popups = world.FindObjectOfType<PopupFacade>()) {
            if (enable)
                popups->Activate();
            else
                popups->Deactivate();
        }
    };
    quiz->quizEnd = quizEnd;
    quiz->onReachedEndOfQuiz.AddListener([quizEnd, quiz] {
        if (quiz->IsRunning())
            quizEnd->Display();
    });
    engine::Button* back = AddQuizButton(world, ViewerQuizNames::BackToQuiz, *endPanel, "Back",
                                         true, screens::ButtonLook::Secondary);
    OnClick(*back, *quizEnd, [quizEnd] { quizEnd->BackToQuiz(); });
    engine::Button* submit = AddQuizButton(world, ViewerQuizNames::SubmitQuiz, *endPanel, "Submit");
    OnClick(*submit, *quiz, [quiz] { quiz->End(); });
    LayOutQuizCard(*endPanel, {}, {back, submit});

    // Finishing early asks first; "No" brings back the question it covers.
    engine::GameObject* abandon =
        QuizPanel(world, ViewerQuizNames::AbandonPanel, "Finish the quiz now?");
    quiz->onStartAbandon.AddListener([quiz, quizEnd, abandon] {
        if (!quiz->IsRunning())
            return;
        quiz->TryAbandon();
        quizEnd->EnableQuiz(false);
        abandon->SetActive(true);
    });
    quiz->onAbandonCanceled.AddListener([quizEnd, abandon] {
        abandon->SetActive(false);
        quizEnd->EnableQuiz(true);
    });
    engine::Button* yes = AddQuizButton(world, ViewerQuizNames::AbandonYes, *abandon, "Yes", true,
                                        screens::ButtonLook::Danger);
    OnClick(*yes, *quiz, [quiz, abandon] {
        abandon->SetActive(false);
        quiz->End();
    });
    engine::Button* no = AddQuizButton(world, ViewerQuizNames::AbandonNo, *abandon, "No", true,
                                       screens::ButtonLook::Secondary);
    OnClick(*no, *quiz, [quiz] { quiz->RetraceLastEvent(); });
    LayOutQuizCard(*abandon, {}, {no, yes});

    // An expired session met by the question fetch is shown as on the other screens.
    engine::GameObject* expired = QuizPanel(world, ViewerQuizNames::SessionExpiredPanel,
                                            "Your session has expired. Please sign in again.");
    LayOutQuizCard(*expired, {}, {});
    ComposeErrorReceiver(world)->_observers.emplace_back(
        expired->AddComponent<SessionExpiredError>());

    // The start card says what the quiz holds, from the questions that arrived.
    engine::Handle<engine::Text> summaryText(summary);
    engine::Handle<QuizLoader> loaded(loader._quizLoader.Get());
    auto describe = [summaryText, loaded, quiz] {
        engine::Text* text = summaryText.Get();
        QuizLoader* source = loaded.Get();
        if (!text || !source)
            return;
        const std::size_t count = quiz->Questions().size();
        const int minutes = source->questionsData.question_time_limit_minutes;
        std::string line = std::to_string(count) + (count == 1 ? " question" : " questions");
        if (minutes > 0)
            line += ", " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
        text->SetText(line + ". Your answers are sent when you finish.");
    };

    // The question loader: the ground menu's take-quiz button under its main button, hidden until
    // questions arrive.
    auto* questions = loader._quizLoader.Get();
    if (questions) {
        questions->quizTimer = timer;
        engine::Button* take =
            AddQuizButton(world, ViewerQuizNames::TakeQuizButton, groundMenu, "Take Quiz");
        screens::Place(&take->GetGameObject(), 0, kTakeQuizY, kTakeQuizWidth,
                       style::kControlHeight);
        screens::FitCaptions(take->GetGameObject());
        questions->takeQuizFloorButton = &take->GetGameObject();
        questions->quizButtonText =
            take->GetGameObject().GetComponentInChildren<engine::Text>(true);
        take->SetEnabled(false);
        take->GetGameObject().GetComponent<engine::Image>()->SetEnabled(false);
        questions->quizButtonText->SetEnabled(false);
        OnClick(*take, *quiz, [quiz, describe] {
            describe();
            quiz->PreQuiz();
        });
        // The loader's error, on a card of its own while it has one.
        engine::GameObject* errorCard =
            QuizPanel(world, ViewerQuizNames::QuestionErrorPanel, "", screens::TextRole::Body, 4);
        engine::Button* closeError = AddQuizButton(world, "Close Quiz Error Button", *errorCard,
                                                   "Close", true, screens::ButtonLook::Secondary);
        OnClick(*closeError, *errorCard, [errorCard] { errorCard->SetActive(false); });
        LayOutQuizCard(*errorCard, {}, {closeError});
        questions->errorText = errorCard->GetComponentInChildren<engine::Text>(true);
        engine::Handle<engine::GameObject> card(errorCard);
        questions->errorText->OnChanged.AddListener([card](const engine::Text& text) {
            if (engine::GameObject* shown = card.Get())
                shown->SetActive(!text.GetText().empty());
        });
    }
    // The ground menu's assessment item shows the kinds this screen offers (the quiz) above its
    // items; the others keep their composed state, hidden.
    engine::GameObject* kinds = UiObject(world, "Assessment Kinds", groundMenu);
    screens::Place(kinds, 0, kKindsY, kQuizPanelInner, style::kControlHeight);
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
        // Only an allowed kind's button is drawn; the composed state of the others shows nothing.
        const bool allowed = kind == availability->allowedAssessments.front();
        button->GetGameObject().GetComponent<engine::Image>()->SetEnabled(allowed);
        button->GetGameObject().GetComponentInChildren<engine::Text>(true)->SetEnabled(allowed);
        kindsMenu->assessmentButtons.emplace_back(&button->GetGameObject());
        kindButtons.push_back(button);
    }
    availability->quizButton = kindButtons[0];
    availability->decisionMakingButton = kindButtons[1];
    availability->sopButton = kindButtons[2];
    availability->assemblyButton = kindButtons[3];
    availability->conversationalButton = kindButtons[4];
    OnClick(*kindButtons[0], *quiz, [quiz, describe] {
        describe();
        quiz->PreQuiz();
    });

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
