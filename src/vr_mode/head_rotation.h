// Turning the view without a headset: the phone's attitude (GyroscopeRotation), its rotation rate
// or a finger swipe (GyroController), a drag inside an area (TouchRotation), and walking by double
// tap (VRWalk). Each runs once per frame and reads the world's input.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace orvana {

class GyroscopeRotation : public engine::Component {
public:
    engine::Quaternion offset{1, 0, 0, 0};
    engine::Handle<engine::GameObject> mainCamera;
    bool allowGyroAttitude = false;
    bool playerIsInitialized = false;

    // The scene has placed the player at its start pose; the alignment may happen.
    void InitializePlayer() { playerIsInitialized = true; }
    // A gyroscope attitude in the scene's coordinates: (x, y, z, w) becomes (x, y, -z, -w).
    static engine::Quaternion GyroToEngine(const engine::Quaternion& q);

    void Start() override;
    void Update() override;

private:
    engine::Task AlignWithStartDirection();
};

class GyroController : public engine::Component {
public:
    enum class CameraMode { GYRO_CONTROLLED = 0, SWIPE_CONTROLLED = 1 };

    CameraMode Controller = CameraMode::SWIPE_CONTROLLED;
    // The camera object to turn; the main camera's when not set.
    engine::Handle<engine::GameObject> mainCameraTransform;
    std::int32_t speed = 90;
    // The player's body: the parent of this object.
    engine::Handle<engine::GameObject> body;
    float screenWidth = 0;   // half the screen width, pixels
    float screenHeight = 0;  // half the screen height, pixels
    float xRotation = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
};

class TouchRotation : public engine::Component {
public:
    // The area of an overlay canvas that takes drags; anywhere when not set.
    engine::Handle<engine::RectTransform> touchArea;
    float rotationSensivity = 1;
    engine::Vector2 firstPoint{0, 0};
    engine::Vector2 secondPoint{0, 0};
    float xAngle = 0;
    float yAngle = 0;
    float xAngTemp = 0;
    float yAngTemp = 0;
    engine::Quaternion cameraTargetRotation{1, 0, 0, 0};
    engine::Touch touch;

    void Update() override;

private:
    bool InsideArea(const engine::Vector2& position) const;
};

class VRWalk : public engine::Component {
public:
    static constexpr double kDoubleTapSeconds = 0.5;

    bool isEnabled = true;
    bool isWalking = false;
    float speed = 1.4f;
    bool freezeYPosition = true;
    float yOffset = 1.6f;
    float lowestYOffset = -10;
    float initialTouch = -1;
    // The camera whose forward direction the walk follows; the main camera's when not set.
    engine::Handle<engine::GameObject> cameraObject;

    void Walk(bool state) { isWalking = state; }

    void Start() override;
    void Update() override;

private:
    bool SelectedButton() const;
};

}  // namespace orvana
