// The pointer's events as components receive them. A component takes part by implementing the
// small interfaces it needs beside engine::Component: hover (enter, exit), press (down, up),
// click and drag. The pointer (engine/ui/pointer_input.h) finds them on the element under the
// pointer and on its parents, as a UI toolkit bubbles events up the hierarchy.
#pragma once

#include "engine/core/math.h"

namespace engine {

// One pointer event: where the press began and where the pointer is now, in pixels of the view
// from the bottom-left (y up), and where it rests on the element.
struct PointerEventData {
    // What points: a mouse or a finger on the flat view, the headset's gaze (the view's centre),
    // or the keyboard's Enter on the focused control.
    enum class Source { Screen, Gaze, Key };

    Vector2 pressPosition{0, 0};
    Vector2 position{0, 0};
    // Where the pointer meets the rectangle of the element under it, 0 to 1 each way from its
    // bottom-left.
    Vector2 local{0.5f, 0.5f};
    Source source = Source::Screen;
};

// The pointer comes to rest on the element (or one of its children), and leaves it. Hovering
// alone does not make an element a target: something under the pointer must take it (a control,
// a press, click or drag handler, or a picture that blocks rays).
class IPointerHoverHandler {
public:
    virtual ~IPointerHoverHandler() = default;
    virtual void OnPointerEnter() = 0;
    virtual void OnPointerExit() = 0;
};

// A press begins on the element, and ends (wherever the pointer is by then).
class IPointerPressHandler {
public:
    virtual ~IPointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// A press released on the element it began on without becoming a drag, or Enter on the focused
// element. Returns true when the handler took the click: the element's own button or toggle is
// then not pressed as well (a control that works the primary action itself says so).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual bool OnPointerClick(const PointerEventData& data) = 0;
};

// A press that moves farther than a tap's slop becomes a drag of the nearest drag handler on the
// pressed element or its parents; it clicks nothing.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
    virtual void OnDrag(const PointerEventData& data) = 0;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

}  // namespace engine
