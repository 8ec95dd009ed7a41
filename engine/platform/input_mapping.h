// SDL's events as the engine's input, with no window needed: the left mouse button is the primary
// action and a touch (drags move it), fingers are touches and press the primary action (the first
// finger is the pointer, which stays where it lifts), the right
// mouse button held turns the head (relative motion, pointer captured) and feeds the result as the
// gyroscope's attitude, keys arrive by name, a game controller's south button is the primary
// action, its east button the back key and its gyroscope the rotation rate. Released drags longer
// than kSwipeDistance are reported as swipes.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <map>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class InputMapping {
public:
    static constexpr float kDegreesPerPixel = 0.2f;
    static constexpr float kMaxPitch = 85;
    static constexpr float kSwipeDistance = 100;
    static constexpr int kMouseFinger = 1000;

    explicit InputMapping(Input& input);

    void SetWindowSize(int width, int height);
    // Feeds one event; true when it asks the run to end (the window was closed).
    bool Handle(const SDL_Event& event);
    // Before each frame: the touches with their movement since the last frame.
    void BeginFrame();
    // After each frame: a press released before its frame ran is released now, so that even a
    // click quicker than one frame is seen.
    void EndFrame();

    // The head's yaw and pitch in degrees, turned by the mouse and a controller's gyroscope.
    float Yaw() const { return yaw_; }
    float Pitch() const { return pitch_; }
    // The right button is held: the window captures the pointer for relative motion.
    bool LookCaptured() const { return look_captured_; }
    // The gyroscope attitude that shows a view of that yaw and pitch in the flat view.
    static Quaternion AttitudeForLook(float yaw_degrees, float pitch_degrees);

private:
    struct Finger {
        Vector2 position{0, 0};
        Vector2 start{0, 0};
        Vector2 delta{0, 0};
        bool began = true;
        bool ended = false;
    };
    void Press(int finger, Vector2 position);
    void Move(int finger, Vector2 position);
    void Release(int finger, Vector2 position);
    void FollowWithPointer(int finger, Vector2 position);
    void Turn(float yaw_degrees, float pitch_degrees);
    void UpdatePrimary();
    Vector2 FromWindow(float x, float y) const { return {x, static_cast<float>(height_) - y}; }

    Input& input_;
    int width_ = 1280;
    int height_ = 720;
    std::map<int, Finger> fingers_;
    std::map<SDL_FingerID, int> finger_ids_;
    int next_finger_ = 0;
    int controller_buttons_ = 0;
    bool pressed_since_frame_ = false;
    bool release_after_frame_ = false;
    bool look_captured_ = false;
    float yaw_ = 0;
    float pitch_ = 0;
    std::uint32_t last_gyro_ms_ = 0;
};

}  // namespace engine
