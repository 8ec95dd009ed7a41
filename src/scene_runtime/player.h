// The scene's pointer: every frame a tap step (select the object the tap rests on for the object
// menu: in the headset the centre of view, on the flat screen where the finger or click is, where
// a tap on an interaction also activates it, as a touch does on a phone), a
// gaze step (dwell on an interaction in the centre of view until it activates) and the dwell
// circle's placement, in this order. It also walks the student to a quiz popup when the quiz
// asks. Taps come from the engine's pointer (engine/ui/pointer_input.h): a press that begins on a
// UI element is the UI's and selects nothing.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task_scheduler.h"

namespace engine {
class GameObject;
class Image;
class Transform;
class World;
}  // namespace engine

namespace orvana {

class IQuizTimer;
class IRayProvider;
class ISelectionResponse;
class ISelector;
class InteractionObject;
class PopupQuizInteraction;

enum class QuizMovementBehavior { GRADUAL = 0, INSTANT = 1 };

class Player : public engine::Component {
public:
    static constexpr std::string_view kTag = "Player";
    static constexpr std::string_view kQuizCanvas = "Popup Quiz Canvas";
    static constexpr std::string_view kTimerController = "Timer Controller";

    // --- settings of the composed screen
    float _timeToSelect = 2;
    engine::Handle<engine::Image> LoadingCircle;
    float _desiredDistanceToLoadingCircle = 2;
    bool _isNonGyro = false;
    float _desiredSwipeRadius = 40;
    QuizMovementBehavior _quizMovement = QuizMovementBehavior::GRADUAL;
    float _moveSpeedToQuiz = 0.05f;  // units per frame
    float _distanceThresholdToQuiz = 1;
    float _desiredDistanceToQuizCanvas = 2;
    // A component implementing IQuizTimer; looked up on "Timer Controller" when not set.
    engine::Handle<engine::Component> _quizTimerController;
    engine::Handle<PopupQuizInteraction> _testQuiz;
    // The gaze waits for the scene load's end unless this is set (scenes built by hand).
    bool gazeBeforeSceneLoad = false;

    // True while the student is being moved to a quiz popup.
    bool IsWalking = false;

    // Finds the ray provider, selector and selection response on its own object and takes the
    // headset mode from the engine's stereo switch.
    void Awake() override;
    void Update() override;

    // Walks to the popup (gradual or instant); a walk already under way is replaced.
    void MoveToQuiz(PopupQuizInteraction* popup);
    void OnQuizLocationReached(PopupQuizInteraction* popup);
    void TestGoToQuiz();

    bool IsInVR() const { return is_in_vr_; }
    void SetInVR(bool inVR) { is_in_vr_ = inVR; }
    float TimeSinceFirstGaze() const { return time_since_first_gaze_; }
    engine::GameObject* CurrentGazedObject() const { return current_gazed_object_.Get(); }
    engine::Transform* CurrentSelection() const;
    bool StillGazingSameObject() const { return still_gazing_same_object_; }
    ISelector* Selector() const;
    ISelectionResponse* SelectionResponse() const;
    PopupQuizInteraction* CurrentQuizInteraction() const;

    // Raised for every player each frame its dwell fills, with the object and the fill.
    static engine::Event<engine::GameObject&, float>& AnyDwellFilled();

private:
    void TapStep();
    void GazeStep();
    void PlaceLoadingCircle();
    // Deselects, then selects what the ray's single hit finds.
    void SelectAlong(const engine::Ray& ray);
    // The ray of a tap: through the pointer on the flat screen, else from the eye.
    engine::Ray TapRay();
    // On the flat screen a tap on an interaction activates it, as the dwell would.
    void ActivateTapped();
    void SetFill(float fill);
    IQuizTimer* QuizTimer();
    engine::Transform& Camera();
    engine::Task playerMoveToQuizProcess(engine::Handle<PopupQuizInteraction> popup);

    engine::Handle<engine::Component> ray_provider_;
    engine::Handle<engine::Component> selector_;
    engine::Handle<engine::Component> selection_response_;
    engine::Handle<engine::GameObject> camera_;  // found once
    engine::Handle<engine::GameObject> current_gazed_object_;
    engine::Handle<engine::GameObject> current_selection_;
    engine::Handle<PopupQuizInteraction> current_quiz_interaction_;
    float time_since_first_gaze_ = 0;
    bool still_gazing_same_object_ = false;
    bool is_in_vr_ = false;
    bool is_holding_down_ = false;
    float initial_touch_x_ = 0;
    float initial_touch_y_ = 0;
    engine::TaskId walk_ = 0;
};

// The object tagged "MainCamera", or null.
engine::GameObject* MainCameraObject(engine::World& world);
// The camera the pointer and the HUDs follow: the main camera, else the player.
engine::Transform* MainCameraTransform(engine::World& world);

}  // namespace orvana
