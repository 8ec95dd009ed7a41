// Panels are placed along the camera's heading at their distance and turned to face the student,
// keeping the player's roll.
#include "src/scene_runtime/hud.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/scene_runtime/player.h"

namespace orvana {
namespace {

const engine::Transform& PlayerTransform(engine::Component& component) {
    engine::GameObject* player = component.GetWorld().FindWithTag(Player::kTag);
    return player ? player->GetTransform() : component.GetTransform();
}

const engine::Transform& CameraTransform(engine::Component& component) {
    engine::Transform* camera = MainCameraTransform(component.GetWorld());
    return camera ? *camera : component.GetTransform();
}

// Faces away from the camera along the line of sight, so its front shows to the student.
void FaceStudent(engine::Transform& target, const engine::Transform& camera, float roll) {
    target.LookAt(2.0f * target.Position() - camera.Position());
    const engine::Vector3 angles = target.EulerAngles();
    target.SetEulerAngles({angles.x, angles.y, roll});
}

}  // namespace

void PlaceInFrontOfView(engine::Transform& target, const engine::Transform& player,
                        const engine::Transform& camera, float distance) {
    const engine::Vector3 own = player.EulerAngles();
    const engine::Vector3 heading =
        engine::math::Euler({own.x, camera.EulerAngles().y, own.z}) * engine::math::Forward;
    target.SetPosition(camera.Position() + heading * distance);
    FaceStudent(target, camera, own.z);
}

void HUD::UpdatePosition() {
    PlaceInFrontOfView(GetTransform(), PlayerTransform(*this), CameraTransform(*this), distance);
    onPositionUpdated.Invoke();
}

void ConstantHUD::Update() {
    const engine::Transform& camera = CameraTransform(*this);
    GetTransform().SetPosition(camera.Position() + camera.Forward());
    FaceStudent(GetTransform(), camera, PlayerTransform(*this).EulerAngles().z);
}

void HUDDisabler::DisableHUD() {
    for (const auto& hud : HUDs) {
        if (engine::GameObject* object = hud.Get())
            object->SetActive(false);
    }
}

}  // namespace orvana
