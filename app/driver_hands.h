// The driver's hands: the script acts only as a person can, through input. A control is found
// where the window draws it (the shown-UI walk of engine/ui/shown_ui.h), and the point to press is
// one where the pointer's own hit test (engine/ui/pointer_raycast.h) reaches it. On the flat
// screen a finger goes down there and comes up; in the headset view the head turns until the
// gaze rests there, then the headset's button is pressed. A control that is hidden, covered, off
// screen or too small to hit is refused with the reason.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace orvana::app {

class DriverHands {
public:
    // Runs that many frames; false once the run must stop.
    using RunFrames = std::function<bool(long long)>;

    DriverHands(engine::World& world, RunFrames run) : world_(world), run_(std::move(run)) {}

    // Where to press `control` on the view, or why it cannot be pressed. `local`, when given,
    // is the one place on it to press (0 to 1 across its rectangle from the bottom-left).
    struct Aim {
        engine::Vector2 pixel{0, 0};
        engine::Vector3 point{0, 0, 0};  // the same place in the world (world-space canvases)
        bool overlay = false;
        std::string failure;
    };
    Aim AimAt(const engine::GameObject& control, std::optional<engine::Vector2> local = {});

    // Each returns an empty text on success, else why it could not act; Stopped() tells a run
    // that ended meanwhile (quit, time limit).
    // Presses and releases the control (two frames).
    std::string Click(engine::GameObject& control);
    // Presses at `local` on the control, holds it for `seconds` (at least a frame), releases.
    std::string Hold(engine::GameObject& control, engine::Vector2 local, double seconds);
    // A tap: the finger in the view's centre on the flat screen, the headset's button in the
    // headset (two frames).
    void Tap();
    // A finger pressed on `control`, drawn `dx` pixels sideways over `frames` frames, lifted.
    std::string Drag(engine::GameObject& control, float dx, int frames);

    bool Stopped() const { return stopped_; }

private:
    bool Gaze() const;
    bool Run(long long frames);
    // Presses at `place` on the control (anywhere it can be hit when none), for `seconds`.
    std::string Press(engine::GameObject& control, std::optional<engine::Vector2> place,
                      double seconds);
    // Down at `at` (a finger on the flat screen; the primary action alone in the headset).
    void Down(engine::Vector2 at);
    void MoveTo(engine::Vector2 at, engine::Vector2 from);
    void Up();
    // In the headset: turns the view so that the gaze meets `aim`, then aims again from there.
    std::string TurnTo(engine::GameObject& control, Aim& aim, std::optional<engine::Vector2> local);

    engine::World& world_;
    RunFrames run_;
    bool stopped_ = false;
};

// "'NAME'" for messages.
std::string Quoted(const engine::GameObject& object);

}  // namespace orvana::app
