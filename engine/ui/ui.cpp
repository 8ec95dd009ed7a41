// Widget behaviour: a text announces each change of its content, a button clicks only when it is
// interactable and shown, and a toggle turned on turns the others of its group off.
#include "engine/ui/ui.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/text_measure.h"

namespace engine {

// Equal text returns before either event, so listeners hear real changes only. The new text is
// stored first, so a handler that calls GetText() reads it; this text's own listeners run before
// the world's. A handler that sets another text in turn has that change announced in full before
// the outer call goes on to AnyChanged.
void Text::SetText(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    OnChanged.Invoke(*this);
    AnyChanged(GetWorld()).Invoke(*this);
}

namespace {
struct AnyTextChanged {
    Event<const Text&> event;
};
}  // namespace

// One event per world's run, kept in the world's run state under a type private to this file, so
// this accessor is the way to it for SetText and listeners alike.
Event<const Text&>& Text::AnyChanged(World& world) {
    return world.RunState<AnyTextChanged>().event;
}

// The order of the tests is the priority. A control held down while the pointer has slid off it is
// not Pressed: it falls through to Selected or Normal, depending on the focus.
Selectable::SelectionState Selectable::CurrentState(bool focused) const {
    if (!interactable || !Enabled())
        return SelectionState::Disabled;
    if (pointerDown && pointerInside)
        return SelectionState::Pressed;
    if (pointerInside)
        return SelectionState::Highlighted;
    return focused ? SelectionState::Selected : SelectionState::Normal;
}

Color Selectable::TintOf(SelectionState state) const {
    switch (state) {
        case SelectionState::Highlighted:
            return highlightedColor;
        case SelectionState::Pressed:
            return pressedColor;
        case SelectionState::Selected:
            return selectedColor;
        case SelectionState::Disabled:
            return disabledColor;
        case SelectionState::Normal:
            break;
    }
    return {1, 1, 1, 1};
}

// True means the handlers have been run; a refused click returns false and raises nothing.
bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled())
        return false;
    onClick.Invoke();
    return true;
}

// The state is stored before the group is told, and the others go off before this toggle's own
// event. With A on, SetIsOn(true) on B raises A's event with false, then B's with true. Switching
// off does not go through the group, so the calls NotifyOn makes end there.
void Toggle::SetIsOn(bool on) {
    if (on == is_on_)
        return;
    is_on_ = on;
    if (on) {
        if (ToggleGroup* group = group_.Get())
            group->NotifyOn(*this);
    }
    onValueChanged.Invoke(on);
}

// Leaves the old group before joining the new one; null just leaves. A toggle that joins while on
// turns the new group's others off, but raises no event of its own.
void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get())
        old->Unregister(*this);
    group_ = group;
    if (group) {
        group->Register(*this);
        if (is_on_)
            group->NotifyOn(*this);
    }
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) {
        toggles_.emplace_back(&toggle);
    }
}

void ToggleGroup::Unregister(Toggle& toggle) {
    // Handles whose toggle is gone are dropped on the same pass.
    std::erase_if(toggles_, [&](const Handle<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::NotifyOn(Toggle& toggle) {
    // Works on a copy: SetIsOn runs handlers, and one that registers or unregisters a toggle would
    // otherwise invalidate the loop's iterators.
    std::vector<Handle<Toggle>> toggles = toggles_;
    for (auto& other : toggles) {
        if (other && other.Get() != &toggle && other->IsOn())
            other->SetIsOn(false);
    }
}

void Slider::SetValue(float value) {
    // Clamped before the comparison: in a range of 0 to 1, setting 3 while at 1 gives 1 again and
    // raises nothing. std::clamp needs minValue to be no greater than maxValue.
    value = std::clamp(value, minValue, maxValue);
    if (value == value_)
        return;
    value_ = value;
    onValueChanged.Invoke(value);
}

void ContentSizeFitter::LateUpdate() {
    Apply();
}

// Needs both a RectTransform and a Text on the same object, else does nothing. Call it directly
// when the size is needed before LateUpdate.
void ContentSizeFitter::Apply() {
    auto* rect = GetComponent<RectTransform>();
    auto* text = GetComponent<Text>();
    if (!rect || !text)
        return;
    if (fitWidth)
        rect->SetWidth(TextMeasure::Width(text->GetText(), text->fontSize, text->richText));
    if (fitHeight)
        rect->SetHeight(TextMeasure::Height(text->GetText(), text->fontSize));
}

}  // namespace engine
