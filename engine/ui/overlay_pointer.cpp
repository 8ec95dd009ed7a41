// The control under a point is the topmost shown, interactable button or toggle of an overlay;
// a lifted finger is taken where it was last seen.
#include "engine/ui/overlay_pointer.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/shown_ui.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {}  // namespace

GameObject* OverlayPointer::ControlAt(const World& world, const Vector2& position) {
    const Input& input = world.GetInput();
    const auto width = static_cast<float>(input.ScreenWidth());
    const auto height = static_cast<float>(input.ScreenHeight());
    const float scale = OverlayScale(width, height);
    // The last control found under the point is the one drawn on top.
    GameObject* found = nullptr;
    ForEachShownElement(world, width, height, [&](const ShownElement& element) {
        if (!element.overlay || !element.raycastTarget)
            return;
        const GameObject& object = *element.object;
        const auto* button = object.GetComponent<Button>();
        const auto* toggle = object.GetComponent<Toggle>();
        const Selectable* control = button ? static_cast<const Selectable*>(button) : toggle;
        const ScreenRect& r = element.layout;
        if (control && control->interactable && control->Enabled() &&
            ScreenRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale}.Contains(
                position))
            found = const_cast<GameObject*>(&object);
    });
    return found;
}

bool OverlayPointer::Press(GameObject& control) {
    if (!control.ActiveInHierarchy())
        return false;
    if (auto* button = control.GetComponent<Button>())
        return button->Click();
    auto* toggle = control.GetComponent<Toggle>();
    if (!toggle || !toggle->interactable)
        return false;
    toggle->SetIsOn(!toggle->IsOn());
    return true;
}

void OverlayPointer::Update() {
    const World& world = GetWorld();
    const std::vector<Touch>& touches = world.GetInput().Touches();
    const double now = world.GetClock().UnscaledTime();
    // Handles rather than pointers, because one press may destroy the object of a later one.
    std::vector<Handle<GameObject>> pressed;
    // A finger the list no longer holds was lifted where it was last seen.
    for (auto it = pending_.begin(); it != pending_.end();) {
        const auto touch = std::find_if(touches.begin(), touches.end(),
                                        [&](const Touch& t) { return t.fingerId == it->fingerId; });
        bool ended = touch == touches.end();
        if (!ended) {
            it->last = touch->position;
            if (touch->phase == Touch::Phase::Canceled || touch->phase == Touch::Phase::Began) {
                it = pending_.erase(it);  // a new touch under the same finger is handled below
                continue;
            }
            ended = touch->phase == Touch::Phase::Ended;
        }
        // Checked on held touches too, so a finger that strays too far is dropped for good, even
        // if it comes back. From (100, 100), a move to (112, 116) is exactly 20 pixels and still a
        // tap; (113, 116) is about 20.6 and is not.
        const bool tap =
            glm::length(it->last - it->start) <= kTapSlopPixels && now - it->began <= kTapSeconds;
        if (!tap) {
            it = pending_.erase(it);
            continue;
        }
        if (ended) {
            // The handle is tested first: if the control is gone and nothing lies under the
            // finger, both sides would be null and compare equal.
            if (it->control && ControlAt(world, it->last) == it->control.Get())
                pressed.push_back(it->control);
            it = pending_.erase(it);
            continue;
        }
        ++it;
    }
    // Runs after the loop above, which has by then removed an old entry for the same finger. A
    // touch that begins on no control is not recorded, so sliding onto a button does not press it.
    for (const Touch& touch : touches) {
        if (touch.phase != Touch::Phase::Began)
            continue;
        if (GameObject* control = ControlAt(world, touch.position))
            pending_.push_back({touch.fingerId, touch.position, touch.position, now, control});
    }
    // Pressed after the bookkeeping: a press may change the screen.
    for (const Handle<GameObject>& control : pressed) {
        if (GameObject* object = control.Get())
            Press(*object);
    }
}

}  // namespace engine
