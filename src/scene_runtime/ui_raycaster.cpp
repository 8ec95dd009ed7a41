// Which world-space button the view ray rests on, by a ray cast on the UI layer, and its highlight.
#include "src/scene_runtime/ui_raycaster.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "src/scene_runtime/player.h"
#include "src/widgets/slide_movement.h"

namespace orvana {

// Casts one ray per update from the eye along its forward direction and moves the highlight to the
// button it meets. The old button goes back to normal before the new one lights up, so a button
// that stays under the ray still ends the update highlighted.
void UIRaycaster::Update() {
    if (!eyePosition) {
        engine::GameObject* camera = MainCameraObject(GetWorld());
        eyePosition = camera ? camera : &GetGameObject();
    }
    const engine::Transform& from = eyePosition->GetTransform();
    engine::RaycastHit hit;
    if (engine::PhysicsWorld::Of(GetWorld())
            .Raycast({from.Position(), from.Forward()}, hit, kRayLength, UILayer)) {
        if (CustomButton* previous = current_.Get())
            previous->NormalState();
        // An object without a CustomButton empties current_, just as a miss does.
        engine::GameObject* object = hit.GetGameObject();
        current_ = object ? object->GetComponent<CustomButton>() : nullptr;
        if (CustomButton* button = current_.Get())
            button->HighlightState();
        return;
    }
    if (CustomButton* previous = current_.Get())
        previous->NormalState();
    current_ = nullptr;
}

}  // namespace orvana
