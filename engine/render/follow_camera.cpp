// The position is copied in LateUpdate, after the camera has moved for the frame.
#include "engine/render/follow_camera.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace engine {

void FollowCameraPosition::LateUpdate() {
    if (const Camera* camera = Camera::Main(GetWorld()))
        GetTransform().SetPosition(camera->GetTransform().Position());
}

}  // namespace engine
