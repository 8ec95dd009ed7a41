// Cameras: where the scene is seen from. A camera that renders to a headset eye (stereo target
// other than None) is drawn twice, once per eye, while VR rendering is on.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

class Camera : public Component {
public:
    enum class StereoTargetEye { None, Both, Left, Right };

    static constexpr const char* kMainCameraTag = "MainCamera";

    StereoTargetEye stereoTargetEye = StereoTargetEye::Both;
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.05f;
    float farClipPlane = 1000;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

    // The first active, enabled camera tagged "MainCamera"; none when there is none.
    static Camera* Main(const World& world);
};

}  // namespace engine
