// The small behaviours of a scene that turn, bob, follow or face things, the pressed look of a
// button and a development shortcut to a screen.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Image;
class TouchScreenKeyboard;
struct Texture;
}  // namespace engine

namespace orvana {

// Bobs ±0.1 units above a playing interaction and turns about the vertical axis to the player.
class AudioIndicator : public engine::Component {
public:
    void Start() override;
    // Each showing bobs from its start, however long ago the indicator was placed.
    void OnEnable() override;
    void Update() override;

private:
    float range = 0.1f;
    float speedMultiplier = 5;
    engine::Vector3 originPos{0, 0, 0};
    engine::Handle<engine::GameObject> player_;
    // When it was last shown: the bob counts from there, so it looks the same however long the
    // scene took to load and however long ago the popup was placed.
    double started_ = 0;
};

// Puts a "Container" parent above itself that takes the camera's full orientation.
class FaceToCamera : public engine::Component {
public:
    void Awake() override;
    void Update() override;

private:
    engine::Handle<engine::GameObject> container_;
};

// Faces the camera (or OptionalCamera) upright: only the turn about the vertical axis is kept.
class FaceToCameraComponent : public engine::Component {
public:
    engine::Handle<engine::GameObject> OptionalCamera;
    engine::Handle<engine::GameObject> TargetTransform;

    void Update() override;
};

// Faces its target, or the camera when it has none.
class LookAt : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;

    void Update() override;
};

class FollowTarget : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;

    void Update() override;
};

// Turns 100 degrees per second about the vertical axis.
class Rotate : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 100;

    void Start() override;
    void Update() override;

private:
    engine::Vector3 angles_{0, 0, 0};
};

// Spins its icon a full turn clockwise about z every 2 seconds, endlessly.
class RotateTween : public engine::Component {
public:
    static constexpr float kSecondsPerTurn = 2;

    engine::Handle<engine::GameObject> icon;

    void Update() override;
};

// Shows the pressed look for 0.15 seconds.
class ButtonAnimation : public engine::Component {
public:
    static constexpr double kPressedSeconds = 0.15;

    engine::Handle<engine::Image> image;
    std::shared_ptr<const engine::Texture> selectedSprite;
    std::shared_ptr<const engine::Texture> deselectedSprite;

    void PlayPressedAnimation();

private:
    engine::Task Pressed();
    engine::TaskId pressed_ = 0;
};

// Development shortcut: a key loads a screen.
class GoToScene : public engine::Component {
public:
    std::string Loadkey = "space";
    std::string SceneName = "VRSceneLoader";

    void Update() override;
};

// Opens the number-pad keyboard for a six-digit code with its input line hidden; the keys
// typed while it is open go into it.
class DemoScene : public engine::Component {
public:
    void OpenNumpadKeyboard();
    engine::TouchScreenKeyboard* GetKeyboard() const { return keyboard_.get(); }

    void Update() override;

private:
    std::shared_ptr<engine::TouchScreenKeyboard> keyboard_;
};

}  // namespace orvana
