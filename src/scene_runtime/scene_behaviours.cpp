// Behaviours without a target of their own face the main camera; those that must stay upright
// keep only their heading. FaceToCamera turns a container it puts around its object.
#include "src/scene_runtime/scene_behaviours.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/touch_screen_keyboard.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/player.h"

namespace orvana {
namespace {

// Moves, turns and restyles scene objects as frames pass. The facing behaviours aim with LookAt at
// a chosen object or the main camera, falling back to their own transform when there is no camera,
// and the upright ones strip the tilt afterwards. Timed motion reads the world's clock, and a
// button press runs as a task that can be restarted.
engine::Transform& CameraOr(engine::Component& component) {
    engine::Transform* camera = MainCameraTransform(component.GetWorld());
    return camera ? *camera : component.GetTransform();
}

// Keeps only the turn about the vertical axis.
void KeepHeading(engine::Transform& transform) {
    transform.SetEulerAngles({0, transform.EulerAngles().y, 0});
}

}  // namespace

void AudioIndicator::Start() {
    range = 0.1f;
    speedMultiplier = 5;
    originPos = GetTransform().Position();
    player_ = GetWorld().FindWithTag(Player::kTag);
    started_ = GetWorld().GetClock().Time();
}

void AudioIndicator::OnEnable() {
    started_ = GetWorld().GetClock().Time();
}

void AudioIndicator::Update() {
    const float time = static_cast<float>(GetWorld().GetClock().Time() - started_);
    engine::Transform& transform = GetTransform();
    // The sine advances 5 radians per second, so one bob takes about 1.26 seconds and first peaks
    // after about 0.31. Adding to the fixed originPos rather than to the current position keeps
    // the bob from drifting.
    transform.SetPosition(originPos + engine::math::Up * range * std::sin(time * speedMultiplier));
    if (engine::GameObject* player = player_.Get()) {
        transform.LookAt(player->GetTransform().Position());
        KeepHeading(transform);
    }
}

void FaceToCamera::Awake() {
    engine::Transform& own = GetTransform();
    // Created under the object's current parent and given its pose before the object moves beneath
    // it; after SetParent, own.Parent() would be the container itself.
    engine::GameObject* container = GetWorld().CreateGameObject("Container", own.Parent());
    container->GetTransform().SetPosition(own.Position());
    container->GetTransform().SetRotation(own.Rotation());
    own.SetParent(&container->GetTransform());
    container_ = container;
}

void FaceToCamera::Update() {
    engine::GameObject* container = container_.Get();
    if (!container)
        return;
    const engine::Transform& camera = CameraOr(*this);
    engine::Transform& transform = container->GetTransform();
    // The position cancels out, leaving the reverse of the camera's view direction: the container
    // turns with the camera but not when the camera merely moves.
    transform.LookAt(transform.Position() + camera.Rotation() * -engine::math::Forward,
                     camera.Up());
}

void FaceToCameraComponent::Update() {
    engine::GameObject* cameraObject = OptionalCamera.Get();
    const engine::Transform& camera = cameraObject ? cameraObject->GetTransform() : CameraOr(*this);
    engine::GameObject* targetObject = TargetTransform.Get();
    engine::Transform& target = targetObject ? targetObject->GetTransform() : GetTransform();
    // The goal is the camera mirrored through the target: with the target at x = 3 and the camera
    // at 1 it is 5, so the forward axis points away from the camera.
    target.LookAt(2.0f * target.Position() - camera.Position());
    KeepHeading(target);
}

void LookAt::Update() {
    engine::GameObject* object = target.Get();
    const engine::Transform& goal = object ? object->GetTransform() : CameraOr(*this);
    engine::Transform& transform = GetTransform();
    transform.LookAt(2.0f * transform.Position() - goal.Position());
}

void FollowTarget::Update() {
    if (engine::GameObject* object = target.Get())
        GetTransform().SetPosition(object->GetTransform().Position());
}

void Rotate::Start() {
    angles_ = GetTransform().LocalEulerAngles();
}

void Rotate::Update() {
    angles_.y += kDegreesPerSecond * static_cast<float>(GetWorld().GetClock().DeltaTime());
    // Wrapped to keep the float small: 359 plus 2 degrees becomes 1.
    angles_.y = std::fmod(angles_.y, 360.0f);
    GetTransform().SetLocalEulerAngles(angles_);
}

void RotateTween::Update() {
    engine::GameObject* object = icon.Get();
    engine::Transform& transform = object ? object->GetTransform() : GetTransform();
    const float turn =
        -360.0f / kSecondsPerTurn * static_cast<float>(GetWorld().GetClock().DeltaTime());
    // Multiplied on the right, the turn is about the icon's own z axis, whatever its tilt; a
    // 0.02-second frame turns it by -3.6 degrees.
    transform.SetLocalRotation(transform.LocalRotation() * engine::math::Euler({0, 0, turn}));
}

void ButtonAnimation::PlayPressedAnimation() {
    // Left running, the earlier press would restore the normal sprite too soon: after presses at 0
    // and 0.1 seconds it would do so at 0.15 instead of 0.25.
    if (pressed_ && IsTaskRunning(pressed_))
        StopTask(pressed_);
    pressed_ = StartTask(Pressed());
}

engine::Task ButtonAnimation::Pressed() {
    if (engine::Image* shown = image.Get())
        shown->sprite = selectedSprite;
    co_await engine::WaitSeconds{kPressedSeconds};
    if (engine::Image* shown = image.Get())
        shown->sprite = deselectedSprite;
}

void GoToScene::Update() {
    if (GetWorld().GetInput().GetKeyDown(Loadkey))
        GetWorld().LoadScene(SceneName);
}

void DemoScene::OpenNumpadKeyboard() {
    keyboard_ = engine::TouchScreenKeyboard::Open("", engine::TouchScreenKeyboardType::NumberPad,
                                                  /*hideInput=*/true, /*characterLimit=*/6);
}

void DemoScene::Update() {
    if (keyboard_ && keyboard_->active())
        keyboard_->ReadKeys(GetWorld().GetInput());
}

}  // namespace orvana
