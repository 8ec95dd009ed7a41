// The main camera is the first camera whose object has the main-camera tag.
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Camera* Camera::Main(const World& world) {
    for (Camera* camera : world.FindObjectsOfType<Camera>()) {
        if (camera->GetGameObject().Tag() == kMainCameraTag)
            return camera;
    }
    return nullptr;
}

}  // namespace engine
