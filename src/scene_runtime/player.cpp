// The pointer's steps in their order each frame, the dwell circle's placement and the walk to a
// quiz popup.
#include "src/scene_runtime/player.h"

#include <typeinfo>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/services/vr_device.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_runtime/hud.h"
#include "src/scene_runtime/interaction_report.h"
#include "src/scene_runtime/orvana_object.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/raycast_based_selector.h"
#include "src/scene_runtime/state_collaborators.h"

namespace orvana {
namespace {

// The size of the dwell circle at one unit from the player.
constexpr float kCircleSizePerUnit = 30;

// Null when the popup has no child of that name or the child carries no Canvas; callers treat both
// cases alike.
engine::Canvas* QuizCanvasOf(PopupQuizInteraction& popup) {
    engine::Transform* canvas = popup.GetTransform().Find(Player::kQuizCanvas);
    return canvas ? canvas->GetGameObject().GetComponent<engine::Canvas>() : nullptr;
}

// Pickup and explode interactions are used through the object menu, never by dwell.
bool IsObjectMenuInteraction(const InteractionObject& interaction) {
    // typeid compares the exact dynamic type, so a class derived from either of these two would
    // not match and would be open to dwell and tap.
    return typeid(interaction) == typeid(PickupInteraction) ||
           typeid(interaction) == typeid(ExplodeAnimationInteraction);
}

}  // namespace

engine::GameObject* MainCameraObject(engine::World& world) {
    return world.FindWithTag("MainCamera");
}

// Null only when the world has neither a main camera nor an object tagged as the player, so
// callers have to check it.
engine::Transform* MainCameraTransform(engine::World& world) {
    engine::GameObject* camera = MainCameraObject(world);
    if (!camera)
        camera = world.FindWithTag(Player::kTag);
    return camera ? &camera->GetTransform() : nullptr;
}

engine::Event<engine::GameObject&, float>& Player::AnyDwellFilled() {
    return engine::RunEvent<&Player::AnyDwellFilled>();
}

void Player::Awake() {
    // The interfaces are not components themselves, so each one found is cast to Component to be
    // kept in a handle; Selector(), SelectionResponse() and the ray code cast it back on use.
    ray_provider_ = dynamic_cast<engine::Component*>(GetComponent<IRayProvider>());
    selector_ = dynamic_cast<engine::Component*>(GetComponent<ISelector>());
    selection_response_ = dynamic_cast<engine::Component*>(GetComponent<ISelectionResponse>());
    is_in_vr_ = engine::VrDevice::Enabled();
    // The circle is the pointer's own mark: rays pass through it.
    if (engine::Image* circle = LoadingCircle.Get())
        circle->raycastTarget = false;
}

ISelector* Player::Selector() const {
    return dynamic_cast<ISelector*>(selector_.Get());
}

ISelectionResponse* Player::SelectionResponse() const {
    return dynamic_cast<ISelectionResponse*>(selection_response_.Get());
}

engine::Transform* Player::CurrentSelection() const {
    engine::GameObject* selection = current_selection_.Get();
    return selection ? &selection->GetTransform() : nullptr;
}

PopupQuizInteraction* Player::CurrentQuizInteraction() const {
    return current_quiz_interaction_.Get();
}

engine::Transform& Player::Camera() {
    // The lookup runs again only when the handle is empty. With no tagged object at all the
    // player's own object is taken, so a reference can always be returned.
    if (!camera_) {
        engine::Transform* camera = MainCameraTransform(GetWorld());
        camera_ = camera ? &camera->GetGameObject() : &GetGameObject();
    }
    return camera_->GetTransform();
}

void Player::Update() {
    // The tap step comes first because the gaze step overwrites current_selection_ once it gets to
    // its ray; ActivateTapped must read what the tap itself selected. The last call places the
    // circle also in frames where the gaze step returns early.
    TapStep();
    GazeStep();
    PlaceLoadingCircle();
    if (GetWorld().GetInput().GetKeyDown("p"))
        TestGoToQuiz();
}

void Player::SetFill(float fill) {
    if (engine::Image* circle = LoadingCircle.Get())
        circle->fillAmount = fill;
}

engine::Ray Player::TapRay() {
    const engine::PointerState& pointer = engine::PointerInput::State(GetWorld());
    if (!is_in_vr_ && pointer.present && !pointer.gaze)
        return pointer.ray;
    auto* provider = dynamic_cast<IRayProvider*>(ray_provider_.Get());
    return provider ? provider->CreateRay() : engine::Ray{};
}

void Player::SelectAlong(const engine::Ray& ray) {
    ISelector* selector = Selector();
    // A ray provider is required even when the ray came from the flat-screen pointer; without it
    // or a selector the selection stays as it was.
    if (!selector || !dynamic_cast<IRayProvider*>(ray_provider_.Get()))
        return;
    ISelectionResponse* response = SelectionResponse();
    // The previous object is deselected before the new check, so hitting the same object again
    // gives a deselect followed by a select. It may also have been set by the gaze step, not just
    // by an earlier tap.
    if (engine::Transform* previous = CurrentSelection(); previous && response)
        response->OnDeselect(previous);
    selector->Check(ray);
    engine::Transform* selection = selector->GetSelection();
    current_selection_ = selection ? &selection->GetGameObject() : nullptr;
    if (selection && response)
        response->OnSelect(selection);
}

void Player::TapStep() {
    const engine::Input& input = GetWorld().GetInput();
    if (is_in_vr_) {
        // In the headset the press itself selects, and nothing is activated here: that is left to
        // the dwell. On the flat screen the press only arms the tap and the release carries it
        // out.
        if (input.GetPrimaryDown())
            SelectAlong(TapRay());
        return;
    }
    const auto& touches = input.Touches();
    // A press that begins on a UI element (a button, a menu) is the UI's, not the scene's.
    const engine::PointerState& pointer = engine::PointerInput::State(GetWorld());
    if (input.GetPrimaryDown() && !is_holding_down_ &&
        !(pointer.present && pointer.pressBeganOnUi)) {
        if (_isNonGyro && !touches.empty()) {
            initial_touch_x_ = touches[0].position.x;
            initial_touch_y_ = touches[0].position.y;
        }
        is_holding_down_ = true;
    } else if (input.GetPrimaryUp() && is_holding_down_) {
        // Selection has to precede activation, since ActivateTapped takes its target from
        // CurrentSelection().
        SelectAlong(TapRay());
        ActivateTapped();
        initial_touch_x_ = 0;
        initial_touch_y_ = 0;
        is_holding_down_ = false;
    }
    if (!_isNonGyro || touches.empty())
        return;
    for (const engine::Touch& touch : touches) {
        if (touch.phase != engine::Touch::Phase::Moved)
            continue;
        // Distance is taken from the first touch in the list, whichever touch moved, and compared
        // squared to spare the root. With a radius of 40, a move of 24 by 32 gives 576 + 1024 =
        // 1600, which equals 40 * 40, so it counts as a swipe and the coming release is no tap.
        const float dx = touches[0].position.x - initial_touch_x_;
        const float dy = touches[0].position.y - initial_touch_y_;
        if (dx * dx + dy * dy >= _desiredSwipeRadius * _desiredSwipeRadius)
            is_holding_down_ = false;
        break;
    }
}

void Player::ActivateTapped() {
    engine::Transform* tapped = CurrentSelection();
    InteractionObject* interaction =
        tapped && IsInteractive(*tapped) ? FindInteraction(*tapped) : nullptr;
    if (!interaction || !interaction->IsActive || IsObjectMenuInteraction(*interaction))
        return;
    // The dwell on the same object starts over once the gaze leaves it, as after its own firing.
    if (current_gazed_object_.Get() == &tapped->GetGameObject()) {
        still_gazing_same_object_ = true;
        time_since_first_gaze_ = 0;
    }
    // Kept by handle across the report: if whatever the report sets off destroys the interaction,
    // OnGazed is skipped instead of being called on a dead object.
    engine::Handle<InteractionObject> fired(interaction);
    ReportInteractionAction(interaction->GetGameObject(), "activated");
    if (InteractionObject* still = fired.Get())
        still->OnGazed(this);
}

void Player::GazeStep() {
    if (!gazeBeforeSceneLoad && !LoadAssetsFromPersistenceFile::IsFinishLoading())
        return;
    ISelector* selector = Selector();
    auto* provider = dynamic_cast<IRayProvider*>(ray_provider_.Get());
    if (!selector || !provider)
        return;
    // From here on the gaze owns current_selection_ and replaces it every frame, with null when
    // nothing is hit. While the scene still loads this point is not reached.
    selector->Check(provider->CreateRay());
    engine::Transform* selection = selector->GetMostPrioritizedSelection();
    current_selection_ = selection ? &selection->GetGameObject() : nullptr;
    // The reticle shows whether the gaze rests on something a dwell or a tap acts on.
    engine::PointerInput::Gaze(GetWorld()).overInteraction =
        selection && (IsInteractive(*selection) ||
                      selection->GetGameObject().GetComponentInParent<OrvanaObject>());
    if (!selection) {
        current_gazed_object_ = nullptr;
        still_gazing_same_object_ = false;
        SetFill(0);
        time_since_first_gaze_ = 0;
        return;
    }
    SetFill(0);
    engine::GameObject& gazed = selection->GetGameObject();
    // A new object starts its dwell at zero and lifts the lock left by an earlier activation.
    // Looking away and back is therefore what lets the same object activate again.
    if (current_gazed_object_.Get() != &gazed) {
        time_since_first_gaze_ = 0;
        current_gazed_object_ = &gazed;
        still_gazing_same_object_ = false;
    }
    const bool interactive = IsInteractive(*selection);
    InteractionObject* interaction = interactive ? FindInteraction(*selection) : nullptr;
    if (interaction && IsObjectMenuInteraction(*interaction)) {
        SetFill(0);
        time_since_first_gaze_ = 0;
        return;
    }
    PlaceLoadingCircle();
    // After an activation the lock keeps the time at zero while the gaze stays, or the interaction
    // would fire again every _timeToSelect seconds.
    if (still_gazing_same_object_ || !interactive) {
        time_since_first_gaze_ = 0;
        SetFill(0);
        return;
    }
    // With _timeToSelect at 2, half a second of gaze gives a fill of 0.25 and 1.5 seconds give
    // 0.75. The last frame may overshoot: 1.99 + 0.02 gives 1.005. Listeners get that value too,
    // since the event is raised before the threshold test.
    time_since_first_gaze_ += static_cast<float>(GetWorld().GetClock().DeltaTime());
    const float fill = time_since_first_gaze_ / _timeToSelect;
    SetFill(fill);
    AnyDwellFilled().Invoke(gazed, fill);
    if (time_since_first_gaze_ < _timeToSelect)
        return;
    // The dwell state is settled before OnGazed runs, so code called from there already sees the
    // lock set and the time at zero. An interactive object without an InteractionObject is locked
    // as well, but nothing is activated.
    time_since_first_gaze_ = 0;
    SetFill(0);
    still_gazing_same_object_ = true;
    if (interaction) {
        engine::Handle<InteractionObject> fired(interaction);
        ReportInteractionAction(interaction->GetGameObject(), "activated");
        if (InteractionObject* still = fired.Get())
            still->OnGazed(this);
    }
}

void Player::PlaceLoadingCircle() {
    engine::Image* circle = LoadingCircle.Get();
    if (!circle)
        return;
    const engine::Transform& camera = Camera();
    engine::Transform& transform = circle->GetTransform();
    transform.LookAt(camera.Position());
    // Roll is dropped, so the circle stays upright when the head tilts sideways.
    const engine::Vector3 angles = transform.EulerAngles();
    transform.SetEulerAngles({angles.x, angles.y, 0});
    transform.SetPosition(camera.Position() + camera.Forward() * _desiredDistanceToLoadingCircle);
    if (auto* rect = circle->GetComponent<engine::RectTransform>()) {
        // The size grows with the distance so that the circle looks equally large at any depth.
        // With the camera at the player's position and the default distance of 2, it becomes 30 *
        // 2 = 60 on each side.
        const float distance = glm::distance(transform.Position(), GetTransform().Position());
        rect->sizeDelta = engine::Vector2(kCircleSizePerUnit, kCircleSizePerUnit) * distance;
    }
}

IQuizTimer* Player::QuizTimer() {
    // A timer that was set or found is kept; while none is found, each call searches again.
    if (!_quizTimerController) {
        if (engine::GameObject* controller = GetWorld().Find(kTimerController))
            _quizTimerController =
                dynamic_cast<engine::Component*>(controller->GetComponent<IQuizTimer>());
    }
    return dynamic_cast<IQuizTimer*>(_quizTimerController.Get());
}

void Player::MoveToQuiz(PopupQuizInteraction* popup) {
    // One task moves the player: a new walk replaces the one under way.
    if (walk_ && IsTaskRunning(walk_))
        StopTask(walk_);
    // The old walk has to end before this one starts: its WalkEnd resumes the timer and clears
    // IsWalking, which would undo the new walk's pause if it came later. A null popup just ends
    // the walk and clears the current quiz.
    current_quiz_interaction_ = popup;
    if (popup)
        walk_ = StartTask(playerMoveToQuizProcess(popup));
}

void Player::TestGoToQuiz() {
    if (PopupQuizInteraction* popup = _testQuiz.Get())
        MoveToQuiz(popup);
}

namespace {

// Ends a walk however it ends (arrival, replacement, the player going away): the quiz timer
// resumes if the walk paused it, and the player is no longer walking.
struct WalkEnd {
    engine::Handle<Player> player;
    engine::Handle<engine::Component> pausedTimer;
    // pausedTimer is filled only after Pause() was called, so an instant move or an early return
    // does not resume a timer the walk never paused.
    ~WalkEnd() {
        if (auto* timer = dynamic_cast<IQuizTimer*>(pausedTimer.Get()))
            timer->Unpause();
        if (Player* walker = player.Get())
            walker->IsWalking = false;
    }
};

}  // namespace

engine::Task Player::playerMoveToQuizProcess(engine::Handle<PopupQuizInteraction> popup) {
    WalkEnd end{this, nullptr};
    PopupQuizInteraction* target = popup.Get();
    if (!target)
        co_return;
    engine::Handle<engine::Canvas> canvas = QuizCanvasOf(*target);
    engine::Transform& own = GetTransform();
    if (_quizMovement == QuizMovementBehavior::INSTANT) {
        own.SetPosition(target->GetTransform().Position());
        OnQuizLocationReached(target);
        co_return;
    }
    if (IQuizTimer* timer = QuizTimer()) {
        timer->Pause();
        end.pausedTimer = _quizTimerController;
    }
    // The popup is read anew after each frame's wait, so one that moves is followed and one that
    // is destroyed ends the walk without an arrival.
    while ((target = popup.Get()) != nullptr) {
        const engine::Vector3 goal = target->GetTransform().Position();
        const engine::Vector3 position = own.Position();
        const float distance = glm::distance(position, goal);
        if (distance <= _distanceThresholdToQuiz)
            break;
        if (engine::Canvas* quizCanvas = canvas.Get())
            quizCanvas->SetEnabled(false);
        // The step is capped at the remaining distance, so the goal is never overshot. Starting 5
        // units away with the defaults, the walk covers 4 units at 0.05 per frame, about 80
        // frames, and stops 1 unit short of the popup.
        const float step = distance < _moveSpeedToQuiz ? distance : _moveSpeedToQuiz;
        own.SetPosition(position + (goal - position) / distance * step);
        IsWalking = true;
        co_await engine::NextFrame{};
    }
    if (target)
        OnQuizLocationReached(target);
}

void Player::OnQuizLocationReached(PopupQuizInteraction* popup) {
    if (!popup)
        return;
    engine::Canvas* canvas = QuizCanvasOf(*popup);
    if (!canvas)
        return;
    // Undoes the hiding done during the walk. The player must already stand at the final position,
    // because the canvas is placed relative to the player and the camera.
    canvas->SetEnabled(true);
    PlaceInFrontOfView(canvas->GetTransform(), GetTransform(), Camera(),
                       _desiredDistanceToQuizCanvas);
}

}  // namespace orvana
