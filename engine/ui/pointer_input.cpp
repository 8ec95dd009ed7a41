// The pointer's frame: where it is, what it rests on, and the events that follow from the
// primary action going down and up there.
#include "engine/ui/pointer_input.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/services/vr_device.h"
#include "engine/ui/gaze_reticle.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// The object's components of interface I (enabled ones only, unless asked), collected first so
// that a handler may change the object while the others are still to be called.
template <typename I>
std::vector<I*> PointerHandlersOf(GameObject& object, bool enabled_only = true) {
    std::vector<I*> found;
    for (const auto& component : object.Components()) {
        // The cached role bits are checked before the cast, so components with no pointer role,
        // such as plain text, skip the dynamic_cast.
        if ((enabled_only && !component->Enabled()) || !PointerRolesOf(*component))
            continue;
        if (auto* handler = dynamic_cast<I*>(component.get()))
            found.push_back(handler);
    }
    return found;
}

// Kept in the world's run state rather than in the component, so the static accessors can reach it
// without finding the PointerInput.
struct PointerRun {
    PointerState state;
    GazeFeedback gaze;
};

}  // namespace

const PointerState& PointerInput::State(const World& world) {
    return world.RunState<PointerRun>().state;
}

GazeFeedback& PointerInput::Gaze(const World& world) {
    return world.RunState<PointerRun>().gaze;
}

// Walks up from the object hit by the latest Process(), so a hit on a button's label also rests on
// the button and its panel. With nothing hit the walk has no start and the answer is false.
bool PointerInput::RestsOn(const World& world, const GameObject& object) {
    const PointerState& state = State(world);
    for (const Transform* t = state.hit.object ? &state.hit.object->GetTransform() : nullptr; t;
         t = t->Parent()) {
        if (&t->GetGameObject() == &object)
            return true;
    }
    return false;
}

bool PointerInput::Press(GameObject& control, const PointerEventData& data) {
    if (!control.ActiveInHierarchy() || control.IsDestroyPending())
        return false;
    bool taken = false;
    // The call stands left of the ||, so a handler that took the click does not keep the later
    // ones from being called.
    for (IPointerClickHandler* handler : PointerHandlersOf<IPointerClickHandler>(control))
        taken = handler->OnPointerClick(data) || taken;
    if (taken)
        return true;
    // An enabled button decides the result alone, even when Click() returns false; a toggle on the
    // same object is reached only if the button is missing or disabled.
    if (auto* button = control.GetComponent<Button>(); button && button->Enabled())
        return button->Click();
    auto* toggle = control.GetComponent<Toggle>();
    if (!toggle || !toggle->Enabled() || !toggle->interactable)
        return false;
    toggle->SetIsOn(!toggle->IsOn());
    return true;
}

void PointerInput::OnEnable() {
    // The world keeps the callback, so it holds a handle instead of `this`: once the component is
    // gone, Get() gives null and the phase does nothing.
    Handle<PointerInput> self(this);
    GetWorld().SetInputPhase([self] {
        if (PointerInput* pointer = self.Get())
            pointer->Process();
    });
}

// Works on pressed_, so it has to run after pressed_ is set and before it is cleared.
void PointerInput::SetPointerDown(bool down) {
    if (GameObject* target = pressed_.Get()) {
        for (Selectable* control : target->GetComponents<Selectable>())
            control->pointerDown = down;
    }
}

void PointerInput::LateUpdate() {
    // The reticle shows what this frame's pointer and scene found under the gaze.
    const bool hovering = Gaze(GetWorld()).Hovering();
    for (GazeReticle* reticle : GetWorld().FindObjectsOfType<GazeReticle>())
        reticle->hovering = hovering;
}

void PointerInput::OnDisable() {
    SetPointerDown(false);
    GetWorld().SetInputPhase({});
    // An empty hover list makes all that was hovered count as left, so handlers get their exit and
    // controls drop pointerInside.
    if (!GetWorld().IsTearingDown())
        UpdateHover(nullptr);
    pressed_ = nullptr;
    dragged_ = nullptr;
    pressing_ = moved_ = dragging_ = false;
    GetWorld().RunState<PointerRun>() = {};
}

void PointerInput::Process() {
    World& world = GetWorld();
    // The casts see the poses of the frame the student saw.
    PhysicsWorld::Of(world).SyncTransforms();
    const Input& input = world.GetInput();
    const ViewCamera view = PointerView(world);
    PointerState& state = world.RunState<PointerRun>().state;
    state.present = true;
    state.gaze = VrDevice::Stereo();
    // PointerView halves the width in stereo, so this is the centre of one eye's view: a 2000 by
    // 1000 screen gives a 1000 by 1000 view and the pixel (500, 500).
    if (state.gaze)
        state.pixel = {view.width / 2, view.height / 2};
    else
        state.pixel =
            input.Touches().empty() ? input.PointerPosition() : input.Touches().front().position;
    state.ray = view.RayThrough(state.pixel);
    state.hit = RaycastPointer(world, view, state.ray, state.pixel, view.farClip);
    Gaze(world).overControl = state.gaze && PressTargetOf(state.hit.object) != nullptr;

    // A copy, because a handler that disables this component resets the shared state in OnDisable
    // while the hit is still being used below.
    const PointerHit hit = state.hit;
    PointerEventData data;
    data.source = state.gaze ? PointerEventData::Source::Gaze : PointerEventData::Source::Screen;
    data.position = state.pixel;
    data.pressPosition = pressing_ ? press_position_ : state.pixel;
    data.local = hit.local;
    // Hover comes before the press, so an element reached and pressed in one frame gets its enter
    // before its down.
    UpdateHover(hit.object);
    // Moves and releases count only after a press begun here: a primary action already held when
    // the pointer was enabled does nothing until it goes down again.
    if (input.GetPrimaryDown())
        BeginPress(hit, data);
    else if (pressing_ && input.GetPrimary())
        MovePress(data);
    else if (pressing_ && input.GetPrimaryUp())
        EndPress(hit, data);
}

// Compares the new chain of hovered objects with the last one and tells only the difference.
// Moving from button A to button B in the same hoverable panel exits A and enters B, while the
// panel hears nothing.
void PointerInput::UpdateHover(GameObject* object) {
    std::vector<Handle<GameObject>> now;
    for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent()) {
        // A hover handler, or a control whose look follows the pointer.
        if (HasEnabledPointerRole(t->GetGameObject(), kPointerHover | kPointerControl))
            now.emplace_back(&t->GetGameObject());
    }
    const std::vector<Handle<GameObject>> before = std::move(hovered_);
    // Stored before any handler runs, so a handler that disables the pointer makes the nested
    // UpdateHover start from the current list; the loops here use their own local lists.
    hovered_ = now;
    auto contains = [](const std::vector<Handle<GameObject>>& list, const Handle<GameObject>& h) {
        return std::find(list.begin(), list.end(), h) != list.end();
    };
    // Left: told even when hidden meanwhile, so that what shows hover does not stay lit.
    for (const Handle<GameObject>& left : before) {
        if (GameObject* gone = left.Get(); gone && !contains(now, left)) {
            for (IPointerHoverHandler* handler :
                 PointerHandlersOf<IPointerHoverHandler>(*gone, false))
                handler->OnPointerExit();
            for (Selectable* control : gone->GetComponents<Selectable>())
                control->pointerInside = false;
        }
    }
    for (const Handle<GameObject>& entered : now) {
        // Looked up again through the handle, as an exit handler above may have destroyed the
        // object.
        if (GameObject* target = entered.Get(); target && !contains(before, entered)) {
            for (IPointerHoverHandler* handler : PointerHandlersOf<IPointerHoverHandler>(*target))
                handler->OnPointerEnter();
            for (Selectable* control : target->GetComponents<Selectable>())
                control->pointerInside = true;
        }
    }
}

void PointerInput::BeginPress(const PointerHit& hit, PointerEventData& data) {
    // The two targets are sought separately and may differ: on a button inside a draggable list,
    // the button is pressed and the list is dragged.
    pressed_ = PressTargetOf(hit.object);
    dragged_ = DragTargetOf(hit.object);
    press_position_ = data.position;
    data.pressPosition = data.position;
    pressing_ = true;
    moved_ = dragging_ = false;
    GetWorld().RunState<PointerRun>().state.pressBeganOnUi = hit.OnUi();
    SetPointerDown(true);
    if (GameObject* target = pressed_.Get()) {
        for (IPointerPressHandler* handler : PointerHandlersOf<IPointerPressHandler>(*target))
            handler->OnPointerDown(data);
    }
}

void PointerInput::MovePress(PointerEventData& data) {
    // moved_ stays set until the press ends, so coming back to the start does not restore the tap.
    // From (100, 100), a move to (112, 116) is exactly 20 pixels and still a tap; (115, 116) is
    // about 21.9 and is not.
    if (data.source != PointerEventData::Source::Gaze &&
        glm::length(data.position - press_position_) > kTapSlopPixels)
        moved_ = true;
    GameObject* dragged = dragged_.Get();
    // A press that moved with no drag handler above it stops here, and EndPress will not click it
    // either.
    if (!moved_ || !dragged)
        return;
    // The frame that starts the drag raises both OnBeginDrag and OnDrag.
    if (!dragging_) {
        dragging_ = true;
        for (IDragHandler* handler : PointerHandlersOf<IDragHandler>(*dragged))
            handler->OnBeginDrag(data);
    }
    for (IDragHandler* handler : PointerHandlersOf<IDragHandler>(*dragged))
        handler->OnDrag(data);
}

void PointerInput::EndPress(const PointerHit& hit, PointerEventData& data) {
    MovePress(data);  // the last stretch of the move, seen with the release
    pressing_ = false;
    SetPointerDown(false);
    GameObject* pressed = pressed_.Get();
    if (pressed) {
        for (IPointerPressHandler* handler : PointerHandlersOf<IPointerPressHandler>(*pressed))
            handler->OnPointerUp(data);
    }
    if (dragging_) {
        if (GameObject* dragged = dragged_.Get()) {
            for (IDragHandler* handler : PointerHandlersOf<IDragHandler>(*dragged))
                handler->OnEndDrag(data);
        }
    } else if (!moved_ && pressed && PressTargetOf(hit.object) == pressed) {
        // Targets are compared, not the elements hit: pressing a button's label and releasing on
        // its icon still clicks, as both lead up to the same button. The click follows
        // OnPointerUp.
        Press(*pressed, data);
    }
    pressed_ = nullptr;
    dragged_ = nullptr;
    moved_ = dragging_ = false;
}

}  // namespace engine
