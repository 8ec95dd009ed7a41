// The gyroscope view is aligned with the camera's start direction once the first attitude arrives;
// a double tap starts or stops walking along the level view direction.
#include "src/vr_mode/head_rotation.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/storage/preferences.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_layout.h"
#include "src/configuration/prefs_key.h"

namespace orvana {
namespace {

// Four ways to turn or move the view, each driven by its own Update. GyroscopeRotation sets the
// camera from the phone's absolute attitude, after a task has computed an offset once.
// GyroController adds rotation rates or swipes to the current pose, while TouchRotation computes
// its angles from where a drag began. VRWalk moves its own object along the camera's level
// direction.
engine::GameObject* MainCameraObject(const engine::World& world) {
    engine::Camera* camera = engine::Camera::Main(world);
    return camera ? &camera->GetGameObject() : nullptr;
}

bool IsZero(const engine::Quaternion& q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0;
}

}  // namespace

// q and -q are the same turn, so the result also equals (-x, -y, z, w): turns about x and y are
// reversed, turns about z are kept.
engine::Quaternion GyroscopeRotation::GyroToEngine(const engine::Quaternion& q) {
    return engine::Quaternion(-q.w, q.x, q.y, -q.z);  // glm takes w first
}

void GyroscopeRotation::Start() {
    mainCamera = MainCameraObject(GetWorld());
    GetWorld().GetInput().EnableGyroscope(true);
    StartTask(AlignWithStartDirection());
}

engine::Task GyroscopeRotation::AlignWithStartDirection() {
    const engine::Input& input = GetWorld().GetInput();
    while (IsZero(input.GyroscopeAttitude()) || !playerIsInitialized)
        co_await engine::NextFrame{};
    const engine::Quaternion a = input.GyroscopeAttitude();
    // Keeps w and a single y component, the attitude's y plus z, with x and z at 0, so the phone's
    // part of the alignment turns about the y axis alone. An attitude with y 0.3, z 0.4 and w 0.8
    // gives w 0.8 and y 0.7.
    const engine::Quaternion h(a.w, 0, a.y + a.z, 0);
    if (engine::GameObject* camera = mainCamera.Get())
        offset = camera->GetTransform().LocalRotation() * glm::inverse(GyroToEngine(h));
    // Set last, so that Update leaves the camera alone until the offset is ready; without a camera
    // the offset stays as it was.
    allowGyroAttitude = true;
}

void GyroscopeRotation::Update() {
    if (!allowGyroAttitude)
        return;
    if (engine::GameObject* camera = mainCamera.Get()) {
        // The offset is not of unit length (its alignment quaternion is not normalised); a
        // rotation handed to a transform is.
        camera->GetTransform().SetLocalRotation(
            glm::normalize(offset * engine::math::Euler({90, 0, 0}) *
                           GyroToEngine(GetWorld().GetInput().GyroscopeAttitude())));
    }
}

void GyroController::Awake() {
    if (engine::Transform* parent = GetTransform().Parent())
        body = &parent->GetGameObject();
}

void GyroController::Start() {
    if (!mainCameraTransform)
        mainCameraTransform = MainCameraObject(GetWorld());
    engine::Input& input = GetWorld().GetInput();
    screenWidth = input.ScreenWidth() / 2.0f;
    screenHeight = input.ScreenHeight() / 2.0f;
    if (Controller == CameraMode::GYRO_CONTROLLED) {
        input.EnableGyroscope(true);
        input.SetGyroscopeUpdateInterval(0.01f);
    }
}

void GyroController::Update() {
    engine::GameObject* camera = mainCameraTransform.Get();
    if (!camera)
        return;
    engine::Transform& view = camera->GetTransform();
    const engine::Input& input = GetWorld().GetInput();
    if (Controller == CameraMode::GYRO_CONTROLLED) {
        // The rate's numbers are taken as degrees per frame, unscaled by the frame time.
        const engine::Vector3 rate = input.GyroscopeRotationRateUnbiased();
        view.SetLocalRotation(view.LocalRotation() * engine::math::Euler({-rate.x, 0, 0}) *
                              engine::math::Euler({0, -rate.y, 0}));
        engine::Vector3 euler = view.LocalEulerAngles();
        // Successive pitch and yaw turns add up to some roll; clearing z every frame keeps the
        // horizon level.
        euler.z = 0;
        view.SetLocalEulerAngles(euler);
        return;
    }
    const auto& touches = input.Touches();
    if (touches.empty() || touches.front().phase != engine::Touch::Phase::Moved ||
        screenWidth <= 0 || screenHeight <= 0)
        return;
    const engine::Vector2 delta = touches.front().deltaPosition;
    // Half the screen height is the unit: with 960 and a speed of 90, a move of 96 pixels adds 0.1
    // * 90 = 9 degrees. The sum is held to 90 either way, so the view cannot tip over backwards.
    xRotation =
        std::clamp(xRotation + delta.y / screenHeight * static_cast<float>(speed), -90.0f, 90.0f);
    view.SetLocalRotation(engine::math::Euler({xRotation, 0, 0}));
    // Sideways movement turns the body instead of the camera, so the camera's local rotation stays
    // pure pitch.
    if (engine::GameObject* turned = body.Get()) {
        engine::Transform& t = turned->GetTransform();
        t.SetLocalRotation(t.LocalRotation() *
                           engine::math::Euler({0, -delta.x / screenWidth * speed, 0}));
    }
}

bool TouchRotation::InsideArea(const engine::Vector2& position) const {
    const engine::RectTransform* area = touchArea.Get();
    if (!area)
        return true;
    const engine::Input& input = GetWorld().GetInput();
    const engine::ScreenRect rect =
        engine::CanvasRectOf(*area, input.ScreenWidth(), input.ScreenHeight());
    return rect.Contains(position);
}

void TouchRotation::Update() {
    const engine::Input& input = GetWorld().GetInput();
    const auto& touches = input.Touches();
    if (touches.empty())
        return;
    for (const engine::Touch& candidate : touches) {
        if (InsideArea(candidate.position))
            touch = candidate;
    }
    // When no touch lies inside, the followed touch is the one seen before.
    for (const engine::Touch& candidate : touches) {
        if (candidate.fingerId == touch.fingerId)
            touch = candidate;
    }
    if (touch.phase == engine::Touch::Phase::Began) {
        firstPoint = touch.position;
        // The angles at the start are kept because each later move is measured from firstPoint,
        // not from the previous frame.
        xAngTemp = xAngle;
        yAngTemp = yAngle;
    } else if (touch.phase == engine::Touch::Phase::Moved && input.ScreenWidth() > 0 &&
               input.ScreenHeight() > 0) {
        secondPoint = touch.position;
        // A drag across the whole width turns 180 degrees at sensitivity 1: on a screen 1080
        // pixels wide, 270 pixels give 45.
        xAngle = xAngTemp +
                 (secondPoint.x - firstPoint.x) * rotationSensivity * 180.0f / input.ScreenWidth();
        yAngle = yAngTemp +
                 (secondPoint.y - firstPoint.y) * rotationSensivity * -90.0f / input.ScreenHeight();
        cameraTargetRotation = engine::math::Euler({std::clamp(yAngle, -90.0f, 90.0f), xAngle, 0});
        GetTransform().SetRotation(cameraTargetRotation);
    }
}

void VRWalk::Start() {
    if (!cameraObject)
        cameraObject = MainCameraObject(GetWorld());
    const engine::Vector3 start = engine::PlayerPrefs::GetVector3(PrefsKey::CurrentStartPosition);
    GetTransform().SetPosition(start + engine::Vector3(0, yOffset, 0));
}

bool VRWalk::SelectedButton() const {
    const engine::EventSystem* events = engine::EventSystem::Current(GetWorld());
    const engine::GameObject* selected = events ? events->currentSelectedGameObject.Get() : nullptr;
    return selected && selected->GetComponent<engine::Button>();
}

void VRWalk::Update() {
    const engine::World& world = GetWorld();
    const double now = world.GetClock().Time();
    if (world.GetInput().GetPrimaryDown()) {
        // initialTouch is -1 until the first press, which is therefore not quick. Presses at 10.0
        // and 10.3 seconds are 0.3 apart and count as a double tap.
        const bool quick = initialTouch >= 0 && now - initialTouch < kDoubleTapSeconds;
        if (!isWalking && quick && !SelectedButton())
            isWalking = true;
        else if (isWalking && quick)
            isWalking = false;
        // Every press restarts the interval, so a third press at 10.6 is quick again and stops the
        // walk that the second one started.
        initialTouch = static_cast<float>(now);
    }
    engine::Transform& player = GetTransform();
    if (isWalking) {
        if (engine::GameObject* camera = cameraObject.Get()) {
            engine::Vector3 forward = camera->GetTransform().Forward();
            forward.y = 0;
            // Looking straight up or down leaves no level part, and normalising a zero vector
            // would spoil the position. Otherwise the pace does not depend on pitch: a speed of
            // 1.4 and a frame of 0.02 seconds move the player 0.028.
            if (glm::length(forward) > 1e-6f) {
                forward = glm::normalize(forward) * speed *
                          static_cast<float>(world.GetClock().DeltaTime());
                player.SetPosition(player.Position() + forward);
            }
        }
    }
    if (freezeYPosition) {
        engine::Vector3 p = player.Position();
        p.y = yOffset;
        player.SetPosition(p);
    }
    // Tested after the freeze: with the default yOffset of 1.6 and limit of -10, a frozen player
    // stays above the limit.
    if (player.Position().y <= lowestYOffset)
        player.SetPosition(engine::PlayerPrefs::GetVector3(PrefsKey::CurrentStartPosition));
}

}  // namespace orvana
