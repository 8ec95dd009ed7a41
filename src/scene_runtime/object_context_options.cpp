// Picking up moves the object under the camera (keeping its world pose) and back under its own
// parent; its colliders are off while held, so the pointer's rays pass through it.
#include "src/scene_runtime/object_context_options.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/services/vr_device.h"
#include "engine/ui/pointer_input.h"
#include "src/scene_runtime/orvana_object.h"
#include "src/scene_runtime/raycast_based_selector.h"

namespace orvana {
namespace {

// Carries out the menu options on the selected object. SetSelectedObject gives an option its
// target and shows or hides its control; the listeners wired in Awake then act on that target, and
// what they did goes out through ObjectHandlingReport. Picking up saves the object's pose, hangs
// it under the eye and runs a move task that hands over to a turn task; held_ keeps both alive.
// PutBack stops the tasks and then restores the saved pose. While an object is held, Update
// watches for the press that puts it back.
constexpr std::string_view kContextCanvas = "WorldObjectContextUICanvas";

// The centre of the world-space box around a mesh drawn with the object's transform.
engine::Vector3 BoundsCentre(const engine::Transform& transform, const engine::Mesh& mesh) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first vertex sets both ends. A mesh without vertices would
    // leave it infinite and the centre undefined, which is why VisualCentre skips empty meshes.
    engine::Vector3 lo{kInf, kInf, kInf};
    engine::Vector3 hi{-kInf, -kInf, -kInf};
    for (const engine::Vector3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    engine::Vector3 world_lo{kInf, kInf, kInf};
    engine::Vector3 world_hi{-kInf, -kInf, -kInf};
    // The three bits of corner choose low or high on x, y and z: corner 5 is binary 101 and gives
    // hi.x, lo.y, hi.z. All eight are transformed because a rotation can make any of them the
    // outermost in the world.
    for (int corner = 0; corner < 8; ++corner) {
        engine::Vector3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                              corner & 4 ? hi.z : lo.z};
        engine::Vector3 world = transform.TransformPoint(local);
        world_lo = glm::min(world_lo, world);
        world_hi = glm::max(world_hi, world);
    }
    return (world_lo + world_hi) * 0.5f;
}

// The average of the centres of the renderers' bounds under the object, or its position when
// it draws nothing.
engine::Vector3 VisualCentre(engine::GameObject& object) {
    // Each mesh counts the same whatever its size: centres at x = 0 and x = 4 average to 2 even if
    // one mesh is far larger.
    engine::Vector3 sum{0, 0, 0};
    int count = 0;
    for (engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>()) {
        auto* filter = renderer->GetComponent<engine::MeshFilter>();
        if (filter && filter->sharedMesh && !filter->sharedMesh->positions.empty()) {
            sum += BoundsCentre(renderer->GetTransform(), *filter->sharedMesh);
            ++count;
        }
    }
    for (engine::SkinnedMeshRenderer* skinned :
         object.GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
        if (skinned->sharedMesh && !skinned->sharedMesh->positions.empty()) {
            sum += BoundsCentre(skinned->GetTransform(), *skinned->sharedMesh);
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : object.GetTransform().Position();
}

// Inactive children are included, so a part that is switched on while the object is held does not
// start catching rays.
void SetCollidersEnabled(engine::GameObject& object, bool enabled) {
    for (engine::Collider* collider : object.GetComponentsInChildren<engine::Collider>(true))
        collider->SetEnabled(enabled);
}

// Hides the menu at once, without a fade. The two input flags are cleared along with alpha, since
// a group that is merely invisible could still catch the pointer.
void HideContextMenu(engine::World& world) {
    engine::GameObject* canvas = world.Find(kContextCanvas);
    auto* group = canvas ? canvas->GetComponentInChildren<engine::CanvasGroup>(true) : nullptr;
    if (!group)
        return;
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
}

int PickupCount(engine::GameObject& object) {
    auto* pickup = object.GetComponent<PickupInteraction>();
    return pickup ? pickup->PickupTimes : 0;
}

// An object without an OrvanaObject is reported under its game object's name. PickUp raises the
// count before it reports, so the first pick-up is reported with 1.
void Report(engine::GameObject& object, std::string_view action) {
    auto* mark = object.GetComponent<OrvanaObject>();
    ObjectHandlingReport::Handled().Invoke(mark ? mark->ObjectName : object.Name(), action,
                                           PickupCount(object));
}

engine::Animator* AnimatorOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::Animator>() : nullptr;
}

}  // namespace

engine::Event<const std::string&, std::string_view, int>& ObjectHandlingReport::Handled() {
    return engine::RunEvent<&ObjectHandlingReport::Handled>();
}

engine::Transform* ViewTransform(engine::World& world) {
    engine::GameObject* eye = world.FindWithTag("MainCamera");
    if (!eye)
        eye = world.FindWithTag("Player");
    return eye ? &eye->GetTransform() : nullptr;
}

bool PointerRestsOnUI(engine::World& world) {
    // The pointer's own view of it (the finger or mouse on the flat screen, the headset's gaze),
    // else what the scene's selector found last.
    const engine::PointerState& pointer = engine::PointerInput::State(world);
    if (pointer.present)
        return pointer.hit.OnUi();
    engine::GameObject* player = world.FindWithTag("Player");
    auto* selector = player ? player->GetComponent<RaycastBasedSelector>() : nullptr;
    return selector && selector->UIBlockRaycast;
}

// ---- pick up

void PickupObject::Awake() {
    if (engine::Button* button = pickupButton.Get()) {
        button->onClick.AddListener([this] { OnFire1Pressed(); });
        // This listener hides the menu even when OnFire1Pressed found nothing to do.
        button->onClick.AddListener([this] { HideContextMenu(GetWorld()); });
    }
    stopwatch_.emplace(GetWorld().GetClock());
    sound_ = GetGameObject().GetComponentInChildren<engine::AudioSource>(true);
}

void PickupObject::SetSelectedObject(engine::GameObject* object) {
    ObjectContextOption::SetSelectedObject(object);
    if (object) {
        // The offset from the pivot to the visual centre is measured at selection, before any
        // pick-up moves the object; MoveToHoldPosition uses its x and y.
        selectedObjectPivotOffset = VisualCentre(*object) - object->GetTransform().Position();
    }
    if (engine::Button* button = pickupButton.Get())
        button->GetGameObject().SetActive(object && object->GetComponent<PickupInteraction>());
}

void PickupObject::OnFire1Pressed() {
    // While an object is held, any press away from UI counts, whether or not the pointer rests on
    // this option; without one, the option has to be hovered.
    if (held_) {
        if (!PointerRestsOnUI(GetWorld()))
            PickupSelectedObject();
        return;
    }
    if (isHovered) {
        PickupSelectedObject();
        HideContextMenu(GetWorld());
    }
}

void PickupObject::PickupSelectedObject() {
    engine::GameObject* selected = selectedObject.Get();
    // With A held and A or nothing selected, A is put back and that is all. With A held and B
    // selected, A is put back first and B is then picked up, so the saved pose never has to serve
    // two objects.
    if (engine::GameObject* held = held_.Get()) {
        PutBack();
        if (!selected || selected == held)
            return;
    }
    if (selected)
        PickUp(*selected);
}

void PickupObject::PickUp(engine::GameObject& object) {
    engine::Transform* eye = ViewTransform(GetWorld());
    if (!eye)
        return;
    engine::Transform& transform = object.GetTransform();
    original_parent_ = transform.Parent() ? &transform.Parent()->GetGameObject() : nullptr;
    // An empty original_parent_ can mean that there was no parent or that the parent has since
    // gone; this flag lets PutBack tell the two apart.
    had_parent_ = transform.Parent() != nullptr;
    // The pose is saved in world and in local terms before SetParent changes the local one;
    // PutBack uses the world pose only when the parent is gone.
    original_rotation_ = transform.Rotation();
    original_position_ = transform.Position();
    original_local_rotation_ = transform.LocalRotation();
    original_local_position_ = transform.LocalPosition();
    SetCollidersEnabled(object, false);
    if (auto* pickup = object.GetComponent<PickupInteraction>()) {
        // The distance has to be set before the move task starts, because the task fixes its end
        // point from it once.
        pickupDistance = pickup->PickupDistance;
        ++pickup->PickupTimes;
    }
    transform.SetParent(eye, true);
    if (engine::AudioSource* sound = sound_.Get())
        sound->Play();
    // Both tasks loop only while held_ is set, so it is filled before the first one starts.
    // isProcessingObject keeps the menu from opening for another object meanwhile.
    held_ = &object;
    isGrabbed = true;
    isProcessingObject = true;
    move_task_ = StartTask(MoveToHoldPosition());
    Report(object, "picked-up");
}

void PickupObject::PutBack() {
    // Clearing held_ alone would not be enough to end these tasks: when another object is picked
    // up straight away, held_ is filled again before they resume, and they would go on to move the
    // new object.
    StopTask(move_task_);
    StopTask(turn_task_);
    move_task_ = turn_task_ = 0;
    if (engine::AudioSource* sound = sound_.Get())
        sound->Stop();
    isGrabbed = false;
    isProcessingObject = false;
    engine::GameObject* object = held_.Get();
    held_ = nullptr;
    // If the held object has gone away, the flags and tasks are already reset, and there is
    // nothing to restore or report.
    if (!object)
        return;
    SetCollidersEnabled(*object, true);
    engine::Transform& transform = object->GetTransform();
    engine::GameObject* parent = original_parent_.Get();
    // The local pose is restored when the parent still exists or there never was one, so an object
    // whose parent moved in the meantime returns to its place on that parent.
    if (parent || !had_parent_) {
        transform.SetParent(parent ? &parent->GetTransform() : nullptr, false);
        transform.SetLocalRotation(original_local_rotation_);
        transform.SetLocalPosition(original_local_position_);
    } else {
        // The parent went away meanwhile: the object stays at its place, at the top.
        transform.SetParent(nullptr, true);
        transform.SetRotation(original_rotation_);
        transform.SetPosition(original_position_);
    }
    Report(*object, "put-back");
}

engine::Task PickupObject::MoveToHoldPosition() {
    if (engine::Transform* eye = ViewTransform(GetWorld())) {
        for (engine::Collider* collider :
             eye->GetGameObject().GetComponentsInChildren<engine::Collider>(true))
            collider->isTrigger = true;
    }
    // The end point is in the eye's space and shifts the pivot against the offset: an offset of
    // (0.2, 0.5) and a distance of 1.5 give (-0.2, -0.5, 1.5).
    const engine::Vector3 end{-selectedObjectPivotOffset.x, -selectedObjectPivotOffset.y,
                              pickupDistance};
    while (engine::GameObject* object = held_.Get()) {
        engine::Transform& transform = object->GetTransform();
        const engine::Vector3 to_end = end - transform.LocalPosition();
        const float distance = glm::length(to_end);
        if (distance <= 0.001f)
            break;
        const float step = kMoveSpeed * static_cast<float>(GetWorld().GetClock().DeltaTime());
        // The last step lands exactly on the end instead of passing it. With 2.5 units to go and
        // 0.01 seconds a frame, a step is 1: 1.5 remain, then 0.5, then the object is at the end
        // and the next round leaves the loop.
        transform.SetLocalPosition(
            distance <= step ? end : transform.LocalPosition() + to_end / distance * step);
        co_await engine::NextFrame{};
    }
    turn_task_ = StartTask(TurnWhileHeld());
}

engine::Task PickupObject::TurnWhileHeld() {
    while (engine::GameObject* object = held_.Get()) {
        engine::Transform& transform = object->GetTransform();
        const float degrees = kTurnSpeed * static_cast<float>(GetWorld().GetClock().DeltaTime());
        // Multiplying on the right turns the object about its own up axis rather than the eye's.
        // At 15 degrees a second a full turn takes 24 seconds.
        transform.SetLocalRotation(transform.LocalRotation() *
                                   glm::angleAxis(glm::radians(degrees), engine::math::Up));
        co_await engine::NextFrame{};
    }
}

void PickupObject::Update() {
    if (!held_ || PointerRestsOnUI(GetWorld()))
        return;
    const engine::Input& input = GetWorld().GetInput();
    if (engine::VrDevice::Enabled()) {
        // In the headset the press itself puts the object back, with no limit on its length.
        if (input.GetPrimaryDown())
            PickupSelectedObject();
        return;
    }
    if (input.GetPrimaryDown())
        stopwatch_->Start();
    // A release counts only if its press was seen here; after a press made over UI the stopwatch
    // is not running and the release is ignored.
    if (input.GetPrimaryUp() && stopwatch_->IsRunning()) {
        stopwatch_->Stop();
        // A press of 80 ms puts the object back; one of 100 ms or more leaves it held.
        const bool short_press = stopwatch_->ElapsedMilliseconds() < kShortPressMs;
        stopwatch_->Reset();
        if (short_press)
            PickupSelectedObject();
    }
}

// ---- explode

void ExplodeObject::Awake() {
    if (engine::Toggle* control = toggle.Get())
        control->onValueChanged.AddListener([this](bool on) { ToggleExplodeAnimation(on); });
}

void ExplodeObject::OnEnable() {
    ShowCurrentValue();
}

// The toggle is set without its change event, which would otherwise call ToggleExplodeAnimation
// and report an action that nobody took.
void ExplodeObject::ShowCurrentValue() {
    engine::Animator* animator = animator_.Get();
    if (engine::Toggle* control = toggle.Get(); control && animator)
        control->SetIsOnWithoutNotify(animator->GetBool(ExplodeAnimatorParameter));
}

void ExplodeObject::SetSelectedObject(engine::GameObject* object) {
    ObjectContextOption::SetSelectedObject(object);
    engine::Toggle* control = toggle.Get();
    // The control is hidden first and comes back only for an animator that has the parameter, so a
    // null object or one without an animator leaves it hidden.
    if (control)
        control->GetGameObject().SetActive(false);
    animator_ = AnimatorOf(object);
    engine::Animator* animator = animator_.Get();
    if (control && animator && animator->HasParameter(ExplodeAnimatorParameter)) {
        control->GetGameObject().SetActive(true);
        // The toggle shows the newly selected object's pose, not the last one's.
        ShowCurrentValue();
    }
}

void ExplodeObject::ToggleExplodeAnimation(bool on) {
    engine::Animator* animator = animator_.Get();
    if (!animator)
        return;
    animator->SetBool(ExplodeAnimatorParameter, on);
    if (engine::GameObject* object = selectedObject.Get())
        Report(*object, on ? "exploded" : "assembled");
}

void ExplodeObject::ToggleExplosion() {
    isOn = !isOn;
    ToggleExplodeAnimation(isOn);
}

// ---- default animation

void PlayObjectDefaultAnimation::Awake() {
    if (engine::Button* control = button.Get())
        control->onClick.AddListener([this] { PlayAnimation(); });
}

void PlayObjectDefaultAnimation::SetSelectedObject(engine::GameObject* object) {
    ObjectContextOption::SetSelectedObject(object);
    animator_ = AnimatorOf(object);
    engine::Button* control = button.Get();
    if (!control)
        return;
    engine::Animator* animator = animator_.Get();
    control->GetGameObject().SetActive(animator &&
                                       animator->HasParameter(std::string(kDefaultState)));
}

void PlayObjectDefaultAnimation::PlayAnimation() {
    engine::Animator* animator = animator_.Get();
    // When Play returns false nothing is reported.
    if (!animator || !animator->Play(kDefaultState))
        return;
    if (engine::GameObject* object = selectedObject.Get())
        Report(*object, "animation");
}

}  // namespace orvana
