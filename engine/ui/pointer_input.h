// The one pointer of the program. In the flat views it is the mouse or the first finger; in the
// headset view it is the gaze, the view's centre. Once per frame, in the world's input phase
// (before any Update), it finds what the pointer rests on (pointer_raycast.h: overlays, then
// world-space canvases, then colliders) and raises the events of pointer_events.h there:
//
//   enter / exit  on every hover handler of the element under the pointer and its parents, as
//                 the pointer comes and goes;
//   down / up     on the press target (the nearest control or press or click handler up from
//                 the element) when the primary action (a tap, click, headset or controller
//                 button) goes down, and on the same target when it comes up;
//   click         through Press() when the primary action comes up on the target it went down
//                 on without moving farther than kTapSlopPixels (the gaze never moves);
//   drag          a press that moves farther is a drag of the nearest drag handler instead.
//
// Press() is the one press of a control, shared with the keyboard's Enter: click handlers first;
// unless one takes the click, the button is clicked or the toggle flipped. Controls show the
// pointer resting on them and holding them down (Selectable::pointerInside, pointerDown), and the
// screen's reticle shows whether the gaze rests on something it acts on. One per screen.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/pointer_raycast.h"

namespace engine {

class World;

// What the pointer rests on this frame, found before its events were raised.
struct PointerState {
    bool present = false;  // a pointer runs on this screen
    bool gaze = false;     // the headset view: the pointer is the gaze at the view's centre
    Vector2 pixel{0, 0};   // in pixels of the pointer's view (one eye's, in the headset)
    Ray ray;               // from the eye through `pixel`
    PointerHit hit;
    // The press under way (or the last one) began on a UI element.
    bool pressBeganOnUi = false;
};

// What the reticle shows: whether the gaze rests on something it can act on (a control under the
// headset's gaze, or an interaction the dwell fills for, which the scene's pointer reports).
struct GazeFeedback {
    bool overControl = false;
    bool overInteraction = false;
    bool Hovering() const { return overControl || overInteraction; }
};

class PointerInput : public Component {
public:
    // Farther than this from where it began (pixels), a press is a drag, not a tap.
    static constexpr float kTapSlopPixels = 20;

    static const PointerState& State(const World& world);
    static GazeFeedback& Gaze(const World& world);
    // Whether the pointer rests on the object or one of its children this frame.
    static bool RestsOn(const World& world, const GameObject& object);

    // The press a click and Enter share: raises the click handlers; unless one took the click,
    // clicks the button or flips the toggle. False when the control is hidden or nothing acted.
    static bool Press(GameObject& control, const PointerEventData& data = {});

    // Runs the pointer in the world's input phase while enabled.
    void OnEnable() override;
    void OnDisable() override;
    // Hands the gaze's feedback to the screen's reticle, once the frame's Updates have run.
    void LateUpdate() override;
    // One frame of the pointer; the input phase calls it.
    void Process();

private:
    void UpdateHover(GameObject* object);
    void BeginPress(const PointerHit& hit, PointerEventData& data);
    void MovePress(PointerEventData& data);
    void EndPress(const PointerHit& hit, PointerEventData& data);
    // The pressed control's look follows the press.
    void SetPointerDown(bool down);

    // The hover handlers' objects under the pointer, the element's first.
    std::vector<Handle<GameObject>> hovered_;
    Handle<GameObject> pressed_;
    Handle<GameObject> dragged_;
    Vector2 press_position_{0, 0};
    bool pressing_ = false;
    bool moved_ = false;
    bool dragging_ = false;
};

}  // namespace engine
