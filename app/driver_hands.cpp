// Aiming at a drawn control and pressing it with the fed input only.
#include "app/driver_hands.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input_mapping.h"
#include "engine/services/vr_device.h"
#include "engine/ui/pointer_raycast.h"
#include "engine/ui/shown_ui.h"

namespace orvana::app {
namespace {

// The eye the headset turns: the main camera, else the player.
engine::GameObject* HeadOf(engine::World& world) {
    // The result is null when neither tag is found, which TurnTo() reports as a failure.
    engine::GameObject* eye = world.FindWithTag("MainCamera");
    return eye ? eye : world.FindWithTag("Player");
}

}  // namespace

std::string Quoted(const engine::GameObject& object) {
    return "'" + object.Name() + "'";
}

// The mode is asked for on each call and not stored, so Press() and Down() follow the view as it
// is at that moment.
bool DriverHands::Gaze() const {
    return engine::VrDevice::Stereo();
}

bool DriverHands::Run(long long frames) {
    // Stopping is final: after the first false from `run_` it is not called again, and each later
    // Run() returns false at once.
    if (!stopped_ && !run_(frames))
        stopped_ = true;
    return !stopped_;
}

// The checks run from hidden to covered and the first that fails gives the reason. `pixel` may be
// used only when `failure` is empty. Nothing is sent to the input here.
DriverHands::Aim DriverHands::AimAt(const engine::GameObject& control,
                                    std::optional<engine::Vector2> local) {
    Aim aim;
    const engine::ViewCamera view = engine::PointerView(world_);
    const std::optional<engine::ShownElement> shown =
        engine::ShownElementOf(world_, view.width, view.height, control);
    if (!shown) {
        aim.failure = Quoted(control) + " is hidden";
        return aim;
    }
    if (!shown->raycastTarget) {
        aim.failure = Quoted(control) + " is shown but takes no input (a canvas group above it)";
        return aim;
    }
    const auto rect = engine::ViewRectOf(*shown, view);
    if (!rect) {
        aim.failure = Quoted(control) + " is off screen (behind the view)";
        return aim;
    }
    // The rectangle is cut to the view. With x = -30 and width 100 the part from 0 to 70 remains;
    // with x = -120 the right edge is -20, left of 0, so the control is off screen.
    const float left = std::max(rect->x, 0.0f), right = std::min(rect->x + rect->width, view.width);
    const float bottom = std::max(rect->y, 0.0f);
    const float top = std::min(rect->y + rect->height, view.height);
    if (right <= left || top <= bottom) {
        aim.failure = Quoted(control) + " is off screen";
        return aim;
    }
    // The size is that of the whole rectangle, not of the part left after cutting, so a control
    // 0.4 pixels wide is refused however tall it is.
    if (rect->width < 1 || rect->height < 1) {
        aim.failure = fmt::format("{} is too small to hit ({:.1f} x {:.1f} pixels)",
                                  Quoted(control), rect->width, rect->height);
        return aim;
    }
    aim.overlay = shown->overlay;
    // The hit test below works on the physics world, which must first take over the transforms as
    // they are now, including a head that TurnTo() has just turned.
    engine::PhysicsWorld::Of(world_).SyncTransforms();
    const engine::PointerReach reach = engine::ReachOf(world_, view, *shown, local);
    if (reach.pixel) {
        aim.pixel = *reach.pixel;
        aim.point = reach.point;
        return aim;
    }
    aim.failure = Quoted(control) + " is covered by " +
                  (reach.covering ? Quoted(*reach.covering) : "nothing that takes the pointer");
    return aim;
}

// Expects an `aim` that succeeded, since its `overlay` and `point` decide what happens. On success
// `aim.pixel` is the view's centre.
std::string DriverHands::TurnTo(engine::GameObject& control, Aim& aim,
                                std::optional<engine::Vector2> local) {
    const engine::ViewCamera view = engine::PointerView(world_);
    const engine::Vector2 centre{view.width / 2, view.height / 2};
    if (aim.overlay) {
        // An overlay turns with the head: the gaze reaches only what lies in the view's centre.
        const engine::PointerHit hit = engine::RaycastPointerAt(world_, view, centre);
        // What is compared is the object that would take the press, which need not be the one the
        // ray hit.
        if (engine::PressTargetOf(hit.object) != &control)
            return Quoted(control) + " lies away from the view's centre, where the gaze is";
        aim.pixel = centre;
        return {};
    }
    engine::GameObject* head = HeadOf(world_);
    if (!head)
        return "no camera or player to turn";
    // The head stays turned even if one of the checks below fails.
    head->GetTransform().LookAt(aim.point);
    // The turn has moved the control on the view, so the first aim's pixel no longer holds. When
    // no place was given, the control's middle is used.
    aim =
        AimAt(control, local ? local : std::optional<engine::Vector2>(engine::Vector2{0.5f, 0.5f}));
    if (!aim.failure.empty())
        return aim.failure;
    // The view is taken again because `view` dates from before the turn; `centre` depends only on
    // the view's size and still holds.
    const engine::PointerHit hit =
        engine::RaycastPointerAt(world_, engine::PointerView(world_), centre);
    if (engine::PressTargetOf(hit.object) != &control)
        return Quoted(control) + " is covered by " +
               (hit.object ? Quoted(*hit.object) : "nothing that takes the pointer") +
               " where the gaze meets it";
    aim.pixel = centre;
    return {};
}

void DriverHands::Down(engine::Vector2 at) {
    engine::Input& input = world_.GetInput();
    // In the headset no pointer position or touch is set, so `at` has no effect there and the gaze
    // decides what is pressed.
    if (!Gaze()) {
        input.SetPointerPosition(at);
        input.SetTouches({{0, at, {0, 0}, engine::Touch::Phase::Began}});
    }
    input.SetPrimaryPressed(true);
}

void DriverHands::MoveTo(engine::Vector2 at, engine::Vector2 from) {
    engine::Input& input = world_.GetInput();
    input.SetPointerPosition(at);
    // The touch keeps id 0 from Down(), so it is the same finger, and its delta covers this step
    // only, not the whole drag.
    input.SetTouches({{0, at, at - from, engine::Touch::Phase::Moved}});
}

void DriverHands::Up() {
    engine::Input& input = world_.GetInput();
    // Both kinds of press end here: the list of touches is emptied and the primary action let go.
    input.SetTouches({});
    input.SetPrimaryPressed(false);
}

std::string DriverHands::Click(engine::GameObject& control) {
    // Zero seconds becomes one held frame in Press(), followed by the frame after the release.
    return Press(control, std::nullopt, 0);
}

std::string DriverHands::Hold(engine::GameObject& control, engine::Vector2 local, double seconds) {
    return Press(control, local, seconds);
}

std::string DriverHands::Press(engine::GameObject& control, std::optional<engine::Vector2> place,
                               double seconds) {
    Aim aim = AimAt(control, place);
    // TurnTo() may replace the whole `aim`; its returned text is stored afterwards, so the single
    // test below covers both steps.
    if (aim.failure.empty() && Gaze())
        aim.failure = TurnTo(control, aim, place);
    if (!aim.failure.empty())
        return aim.failure;
    Down(aim.pixel);
    const double step = world_.GetClock().Step();
    // Seconds become frames by the clock's step: 0.5 s at 0.02 s gives 25, and 0 s is raised to 1.
    // If the step is not positive it counts as 1, so 3 s gives 3 frames.
    const long long frames =
        std::max(1LL, static_cast<long long>(std::llround(seconds / (step > 0 ? step : 1))));
    // An ended run also returns an empty text, without a release, so callers must ask Stopped() to
    // tell it from a finished press.
    if (!Run(frames))
        return {};
    Up();
    Run(1);
    return {};
}

void DriverHands::Tap() {
    const engine::ViewCamera view = engine::PointerView(world_);
    // No control is aimed at, so nothing checks what lies under the centre.
    Down({view.width / 2, view.height / 2});
    if (!Run(1))
        return;
    Up();
    Run(1);
}

std::string DriverHands::Drag(engine::GameObject& control, float dx, int frames) {
    if (Gaze())
        return "the gaze cannot drag " + Quoted(control);
    const Aim aim = AimAt(control);
    if (!aim.failure.empty())
        return aim.failure;
    Down(aim.pixel);
    // The finger rests for one frame first, so that the press and the first move fall in different
    // frames.
    if (!Run(1))
        return {};
    engine::Vector2 at = aim.pixel;
    for (int i = 1; i <= frames; ++i) {
        // Each place is worked out from the start, so rounding does not add up: dx = -300 over 3
        // frames gives -100, -200 and -300. The height stays the same.
        const engine::Vector2 next{aim.pixel.x + dx * static_cast<float>(i) / frames, aim.pixel.y};
        MoveTo(next, at);
        at = next;
        if (!Run(1))
            return {};
    }
    // The platform's swipe detector sees the finger's long drag as a swipe.
    if (std::abs(dx) >= engine::InputMapping::kSwipeDistance)
        world_.GetInput().ReportSwipe(dx < 0 ? engine::SwipeDirection::Left
                                             : engine::SwipeDirection::Right);
    // The lift comes after the swipe report with no frame between them, so the next frame gets
    // both.
    Up();
    Run(1);
    return {};
}

}  // namespace orvana::app
