// Device input as the frame sees it: the primary action (tap or headset button), keys, touches
// and motion sensors. Front ends (the headless driver, a window) feed it between frames; the
// world's input phase turns what was fed into this frame's state.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    enum class Phase { Began, Moved, Stationary, Ended, Canceled } phase = Phase::Began;
};

enum class SwipeDirection { Left, Right, Up, Down };

class Input {
public:
    // --- fed by the front end before a frame
    void SetPrimaryPressed(bool pressed) { primary_next_ = pressed; }
    // The headset controller's app button.
    void SetAppButtonPressed(bool pressed) { app_button_next_ = pressed; }
    void PressKey(const std::string& key) { keys_next_.insert(key); }
    void SetTouches(std::vector<Touch> touches) { touches_next_ = std::move(touches); }
    void SetGyroscope(bool available, const Quaternion& attitude) {
        gyro_available_ = available;
        gyro_attitude_ = attitude;
    }
    // The unbiased rotation rate in radians per second, from a device with a gyroscope.
    void SetGyroscopeRotationRate(const Vector3& rate) { gyro_rate_ = rate; }
    // Which motion sensors the device has (the sensor check reads them).
    void SetSensorSupport(bool gyroscope, bool accelerometer, bool compass) {
        gyro_supported_ = gyroscope;
        accelerometer_supported_ = accelerometer;
        compass_supported_ = compass;
    }
    void SetAcceleration(const Vector3& acceleration) { acceleration_ = acceleration; }
    // A swipe the platform's detector recognised; it is this frame's after the next BeginFrame.
    void ReportSwipe(SwipeDirection direction) { swipes_next_.insert(direction); }
    // The mouse or touch pointer in screen pixels from the bottom-left corner.
    void SetPointerPosition(const Vector2& position) { pointer_position_ = position; }
    void SetScreenSize(int width, int height) {
        screen_width_ = width;
        screen_height_ = height;
    }

    // --- the world's input phase
    void BeginFrame();

    // --- read by components during the frame
    bool GetPrimary() const { return primary_; }
    bool GetPrimaryDown() const { return primary_ && !primary_before_; }
    bool GetPrimaryUp() const { return !primary_ && primary_before_; }
    bool GetAppButton() const { return app_button_; }
    bool GetAppButtonDown() const { return app_button_ && !app_button_before_; }
    // Keys pressed this frame, by name ("escape", "space", "p", "f5").
    bool GetKeyDown(const std::string& key) const { return keys_.count(key) > 0; }
    const std::vector<Touch>& Touches() const { return touches_; }
    bool GyroscopeAvailable() const { return gyro_available_; }
    const Quaternion& GyroscopeAttitude() const { return gyro_attitude_; }
    const Vector3& GyroscopeRotationRateUnbiased() const { return gyro_rate_; }
    bool SupportsGyroscope() const { return gyro_supported_; }
    bool SupportsAccelerometer() const { return accelerometer_supported_; }
    bool SupportsCompass() const { return compass_supported_; }
    bool SwipedThisFrame(SwipeDirection direction) const { return swipes_.count(direction) > 0; }
    const Vector3& Acceleration() const { return acceleration_; }

    // --- switched by components: the gyroscope and the compass run only while enabled
    void EnableGyroscope(bool enabled) { gyro_enabled_ = enabled; }
    bool GyroscopeEnabled() const { return gyro_enabled_; }
    void SetGyroscopeUpdateInterval(float seconds) { gyro_interval_ = seconds; }
    float GyroscopeUpdateInterval() const { return gyro_interval_; }
    void EnableCompass(bool enabled) { compass_enabled_ = enabled && compass_supported_; }
    bool CompassEnabled() const { return compass_enabled_; }
    const Vector2& PointerPosition() const { return pointer_position_; }
    int ScreenWidth() const { return screen_width_; }
    int ScreenHeight() const { return screen_height_; }

private:
    bool primary_next_ = false;
    bool primary_ = false;
    bool primary_before_ = false;
    bool app_button_next_ = false;
    bool app_button_ = false;
    bool app_button_before_ = false;
    std::set<std::string> keys_next_;
    std::set<std::string> keys_;
    std::vector<Touch> touches_next_;
    std::vector<Touch> touches_;
    bool gyro_available_ = false;
    Quaternion gyro_attitude_{0, 0, 0, 0};  // zero: no gyroscope
    Vector3 gyro_rate_{0, 0, 0};
    bool gyro_supported_ = false;
    bool accelerometer_supported_ = false;
    bool compass_supported_ = false;
    bool gyro_enabled_ = false;
    float gyro_interval_ = 0.0167f;
    bool compass_enabled_ = false;
    std::set<SwipeDirection> swipes_next_;
    std::set<SwipeDirection> swipes_;
    Vector3 acceleration_{0, -1, 0};
    Vector2 pointer_position_{0, 0};
    int screen_width_ = 1920;
    int screen_height_ = 1080;
};

}  // namespace engine
