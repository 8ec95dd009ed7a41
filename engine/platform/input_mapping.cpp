// One SDL event at a time into the engine's input; mouse events that SDL makes from touches are
// skipped, since the finger events carry them.
#include "engine/platform/input_mapping.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_sensor.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace engine {

// Gives the input a size and a forward-looking attitude before the first event. From then on
// Handle changes the finger map and the look, UpdatePrimary reduces the fingers and the controller
// button to one pressed state, and BeginFrame turns the map into the frame's touches.
InputMapping::InputMapping(Input& input) : input_(input) {
    input_.SetScreenSize(width_, height_);
    input_.SetGyroscope(true, AttitudeForLook(0, 0));
}

void InputMapping::SetWindowSize(int width, int height) {
    // A size of at least 1 keeps the screen from being empty, whatever the window reports.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    input_.SetScreenSize(width_, height_);
}

// Depends on its arguments alone. Euler(-90, 0, 0) cancels the view's Euler(90, 0, 0), and
// negating z and w twice gives the same quaternion back, so the conversion also serves as its
// inverse. The constructor takes w first.
Quaternion InputMapping::AttitudeForLook(float yaw_degrees, float pitch_degrees) {
    // A phone held upright in landscape, in the gyroscope's own coordinates: the view formulas
    // (Euler(90, 0, 0) x converted attitude, and the flat switch's) then show this yaw and pitch.
    const Quaternion engine_side = math::Euler({-90, 0, 0}) *
                                   math::Euler({0, yaw_degrees + 180, 0}) *
                                   math::Euler({pitch_degrees, 0, 0});
    // The gyroscope-to-scene conversion (x, y, -z, -w) is its own inverse.
    return Quaternion(-engine_side.w, engine_side.x, engine_side.y, -engine_side.z);
}

void InputMapping::Turn(float yaw_degrees, float pitch_degrees) {
    // fmod keeps the sign, so yaw stays strictly between -360 and 360: 350 + 20 becomes 10, and
    // -350 - 20 becomes -10.
    yaw_ = std::fmod(yaw_ + yaw_degrees, 360.0f);
    // Turning past the limit is dropped, not stored: 80 + 10 stops at 85, and a turn back by 5
    // shows 80 at once.
    pitch_ = std::clamp(pitch_ + pitch_degrees, -kMaxPitch, kMaxPitch);
    input_.SetGyroscope(true, AttitudeForLook(yaw_, pitch_));
}

// Computes the pressed state afresh from everything held, so lifting one of two fingers does not
// release the primary action.
void InputMapping::UpdatePrimary() {
    bool touching = controller_buttons_ > 0;
    for (const auto& [id, finger] : fingers_)
        touching = touching || !finger.ended;
    if (touching)
        pressed_since_frame_ = true;
    // A press and its release came in before the same frame. The input keeps the pressed state it
    // was given, and EndFrame calls here again to let go.
    if (!touching && pressed_since_frame_) {
        release_after_frame_ = true;  // the frame still has to see the press
        return;
    }
    input_.SetPrimaryPressed(touching);
}

void InputMapping::EndFrame() {
    // Cleared before the call below, which would otherwise take the release for one in the same
    // frame and put it off again.
    pressed_since_frame_ = false;
    if (release_after_frame_) {
        release_after_frame_ = false;
        UpdatePrimary();
    }
}

void InputMapping::Press(int finger, Vector2 position) {
    Finger& f = fingers_[finger];
    // Replaces an entry with the same id, so a second mouse click starts clean even if the first
    // one, already ended, is still waiting for BeginFrame.
    f = Finger{position, position, {0, 0}, true, false};
    FollowWithPointer(finger, position);
    UpdatePrimary();
}

// The map is sorted by id and touch ids count upwards, so its first entry is the oldest finger
// still listed. With 3 and 4 down only 3 moves the pointer; 4 takes over once BeginFrame has
// dropped 3.
void InputMapping::FollowWithPointer(int finger, Vector2 position) {
    // The first finger is the pointer, and it stays where the finger lifts.
    if (!fingers_.empty() && fingers_.begin()->first == finger)
        input_.SetPointerPosition(position);
}

void InputMapping::Move(int finger, Vector2 position) {
    auto it = fingers_.find(finger);
    // Mouse motion with no left button held ends here, as there is no entry for it or only an
    // ended one.
    if (it == fingers_.end() || it->second.ended)
        return;
    // Adds up over the events of one frame, and needs the old position: moves from 10 to 14 to 20
    // give 4 + 6 = 10.
    it->second.delta += position - it->second.position;
    it->second.position = position;
    FollowWithPointer(finger, position);
}

void InputMapping::Release(int finger, Vector2 position) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end())
        return;
    // Takes in the last stretch of movement; it must come before the finger is marked as ended,
    // since Move ignores ended fingers.
    Move(finger, position);
    it->second.ended = true;
    const Vector2 travel = position - it->second.start;
    // Measures the straight line from start to end, so a drag out and back is no swipe. Heights
    // grow upwards here, so a negative y is down. A travel of (120, -50) has length 130 and is a
    // swipe to the right; equal parts count as horizontal.
    if (glm::length(travel) >= kSwipeDistance) {
        if (std::abs(travel.x) >= std::abs(travel.y))
            input_.ReportSwipe(travel.x < 0 ? SwipeDirection::Left : SwipeDirection::Right);
        else
            input_.ReportSwipe(travel.y < 0 ? SwipeDirection::Down : SwipeDirection::Up);
    }
    UpdatePrimary();
}

bool InputMapping::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            // SDL sends this event for sizes set by the program as well as by the user, so a
            // switch to full screen arrives here too.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                SetWindowSize(event.window.data1, event.window.data2);
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID)
                return false;  // the finger events carry it
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 at =
                FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (event.button.button == SDL_BUTTON_LEFT) {
                if (down)
                    Press(kMouseFinger, at);
                else
                    Release(kMouseFinger, at);
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                look_captured_ = down;
            }
            return false;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return false;
            // The pointer follows the mouse with no button held as well.
            input_.SetPointerPosition(
                FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            // While the right button is held, motion turns the head and a held left button drags
            // nothing. 50 pixels to the right add 10 degrees of yaw.
            if (look_captured_) {
                Turn(event.motion.xrel * kDegreesPerPixel, event.motion.yrel * kDegreesPerPixel);
            } else {
                Move(kMouseFinger, FromWindow(static_cast<float>(event.motion.x),
                                              static_cast<float>(event.motion.y)));
            }
            return false;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, with y downwards: 0.25 of a
            // height of 720 is 180 from the top, which becomes 540 from the bottom.
            const Vector2 at = FromWindow(event.tfinger.x * static_cast<float>(width_),
                                          event.tfinger.y * static_cast<float>(height_));
            if (event.type == SDL_FINGERDOWN) {
                if (finger_ids_.size() >= 10)
                    return false;  // more fingers than a hand has are ignored
                // Each touch gets a new number even if SDL uses its id again, which keeps a new
                // touch apart from an ended one not yet dropped.
                finger_ids_[event.tfinger.fingerId] = next_finger_;
                Press(next_finger_++, at);
                return false;
            }
            auto id = finger_ids_.find(event.tfinger.fingerId);
            // Later events of a finger that was ignored when it went down find no id and end here.
            if (id == finger_ids_.end())
                return false;
            if (event.type == SDL_FINGERMOTION) {
                Move(id->second, at);
            } else {
                Release(id->second, at);
                finger_ids_.erase(id);
            }
            return false;
        }
        case SDL_KEYDOWN: {
            if (event.key.repeat)
                return false;
            std::string name = SDL_GetKeyName(event.key.keysym.sym);
            // Lower case makes key names match those the controller sends, such as "escape" and
            // "tab". The unsigned char matters because tolower is undefined for negative values.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (name.empty())
                return false;
            if (name == "tab" && (event.key.keysym.mod & KMOD_SHIFT))
                name = "shift+tab";
            input_.PressKey(name);
            return false;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    // A count, so that A held on two controllers is let go only with the second.
                    // It stops at 0 because a dialog can take the press while the release still
                    // arrives here.
                    controller_buttons_ = std::max(0, controller_buttons_ + (down ? 1 : -1));
                    UpdatePrimary();
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    if (down)
                        input_.PressKey("escape");
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                case SDL_CONTROLLER_BUTTON_BACK:
                    input_.SetAppButtonPressed(down);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    if (down)
                        input_.PressKey("tab");
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    if (down)
                        input_.PressKey("shift+tab");
                    break;
                default:
                    break;
            }
            return false;
        }
        case SDL_CONTROLLERSENSORUPDATE:
            if (event.csensor.sensor == SDL_SENSOR_GYRO) {
                // Radians per second about x (pitch), y (yaw), z (roll).
                const Vector3 rate{event.csensor.data[0], event.csensor.data[1],
                                   event.csensor.data[2]};
                input_.SetGyroscopeRotationRate(rate);
                const std::uint32_t now = event.csensor.timestamp;
                // Zero means no earlier sample. A gap of 200 ms or more is not integrated, so a
                // pause in the data cannot make the view jump.
                if (last_gyro_ms_ != 0 && now > last_gyro_ms_ && now - last_gyro_ms_ < 200) {
                    const float dt = static_cast<float>(now - last_gyro_ms_) / 1000.0f;
                    // A rate of 1 radian per second about y over 10 ms turns the yaw by about
                    // -0.57 degrees.
                    Turn(-glm::degrees(rate.y) * dt, -glm::degrees(rate.x) * dt);
                }
                last_gyro_ms_ = now;
            }
            return false;
        default:
            return false;
    }
}

// Call once per frame after the events: it uses up the movement and the began marks, so a second
// call would show fingers as stationary.
void InputMapping::BeginFrame() {
    std::vector<Touch> touches;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch touch;
        touch.fingerId = it->first;
        touch.position = f.position;
        touch.deltaPosition = f.delta;
        touch.phase = f.ended                    ? Touch::Phase::Ended
                      : f.began                  ? Touch::Phase::Began
                      : f.delta != Vector2(0, 0) ? Touch::Phase::Moved
                                                 : Touch::Phase::Stationary;
        // A finger that went down and up between two frames still shows as began.
        if (f.ended && f.began)
            touch.phase = Touch::Phase::Began;
        if (f.ended && !f.began) {
            // erase returns the next entry, which is why the loop head does not advance the
            // iterator.
            it = fingers_.erase(it);
            continue;  // gone: the release is the primary action's, the touch list drops it
        }
        touches.push_back(touch);
        // A finger that has also ended is listed this once and is dropped by the next call.
        f.began = false;
        f.delta = {0, 0};
        ++it;
    }
    input_.SetTouches(std::move(touches));
}

}  // namespace engine
