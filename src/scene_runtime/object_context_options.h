// The options of the object context menu: pick up (hold the object in front of the eye while it
// turns, put it back), explode (the animation controller's exploded pose) and play the default
// animation. Each option shows its control only when the selected object supports it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui.h"

namespace orvana {

// What an option did to an object, for observers outside the scene (the driver's events):
// the object's name, "picked-up" | "put-back" | "exploded" | "assembled" | "animation", and its
// pick-up count.
class ObjectHandlingReport {
public:
    static engine::Event<const std::string&, std::string_view, int>& Handled();
};

// Whether the pointer rests on a UI element now (the pointer's selector says so).
bool PointerRestsOnUI(engine::World& world);
// The transform the view is seen from: the main camera, else the player.
engine::Transform* ViewTransform(engine::World& world);

class ObjectContextOption : public engine::Component, public engine::IPointerHoverHandler {
public:
    engine::Handle<engine::GameObject> selectedObject;
    bool isProcessingObject = false;
    // The pointer rests on the option (on its control).
    bool isHovered = false;

    virtual void SetSelectedObject(engine::GameObject* object) { selectedObject = object; }

    void OnPointerEnter() override { isHovered = true; }
    void OnPointerExit() override { isHovered = false; }
};

class PickupObject : public ObjectContextOption {
public:
    static constexpr float kMoveSpeed = 100;      // units per second toward the hold position
    static constexpr float kTurnSpeed = 15;       // degrees per second about the object's up axis
    static constexpr double kShortPressMs = 100;  // a shorter press puts the object back

    // The option's button (settings of the option's template).
    engine::Handle<engine::Button> pickupButton;
    bool isGrabbed = false;
    engine::Vector3 selectedObjectPivotOffset{0, 0, 0};
    float pickupDistance = 1.5f;

    // Wires the button, creates the stopwatch and finds the pick-up sound.
    void Awake() override;
    // Puts a held object back on a short tap that is not on a UI element.
    void Update() override;

    void SetSelectedObject(engine::GameObject* object) override;
    // Picks the selected object up; puts the held one back when one is held (and then picks
    // up the selected object if it is another one).
    void PickupSelectedObject();
    void OnFire1Pressed();

    engine::GameObject* HeldObject() const { return held_.Get(); }

private:
    void PickUp(engine::GameObject& object);
    void PutBack();
    engine::Task MoveToHoldPosition();
    engine::Task TurnWhileHeld();

    engine::Handle<engine::AudioSource> sound_;
    std::optional<engine::Stopwatch> stopwatch_;
    engine::Handle<engine::GameObject> held_;
    engine::Handle<engine::GameObject> original_parent_;
    bool had_parent_ = false;
    engine::Quaternion original_rotation_{1, 0, 0, 0};
    engine::Vector3 original_position_{0, 0, 0};
    // The same pose under the original parent, restored exactly while that parent lives.
    engine::Quaternion original_local_rotation_{1, 0, 0, 0};
    engine::Vector3 original_local_position_{0, 0, 0};
    engine::TaskId move_task_ = 0;
    engine::TaskId turn_task_ = 0;
};

class ExplodeObject : public ObjectContextOption {
public:
    // The controller's bool parameter that explodes the model (a setting of the template).
    std::string ExplodeAnimatorParameter = "Explode";
    engine::Handle<engine::Toggle> toggle;
    bool isOn = false;

    void Awake() override;
    // Shows the controller's current value without raising the change event.
    void OnEnable() override;

    void SetSelectedObject(engine::GameObject* object) override;
    void ToggleExplodeAnimation(bool on);
    void ToggleExplosion();

    engine::Animator* SelectedAnimator() const { return animator_.Get(); }

private:
    void ShowCurrentValue();

    engine::Handle<engine::Animator> animator_;
};

class PlayObjectDefaultAnimation : public ObjectContextOption {
public:
    static constexpr std::string_view kDefaultState = "Default";

    engine::Handle<engine::Button> button;

    void Awake() override;
    void SetSelectedObject(engine::GameObject* object) override;
    void PlayAnimation();

private:
    engine::Handle<engine::Animator> animator_;
};

}  // namespace orvana
