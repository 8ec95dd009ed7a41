// The UI model: rectangles, texts, filled images, canvas groups, buttons, toggles and sliders.
// Headless runs hold this model only; a windowed front end draws it. Texts are laid out in their
// rectangles by text_layout.h, with the advances of text_measure.h, the same headless and in the
// window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/ui/pointer_events.h"

namespace engine {

// Size and placement of a UI element inside its parent rectangle: its pivot sits at the anchor
// (a point of the parent's rectangle, 0 to 1 each way from the bottom-left; the centre by
// default) plus the anchored position.
class RectTransform : public Component {
public:
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition{0, 0};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchor{0.5f, 0.5f};

    float Width() const { return sizeDelta.x; }
    float Height() const { return sizeDelta.y; }
    void SetWidth(float width) { sizeDelta.x = width; }
    void SetHeight(float height) { sizeDelta.y = height; }
};

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::WorldSpace;
};

// Alpha and interaction switches for a whole UI subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Where a text's lines sit in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A text wraps at spaces inside its rectangle's width (a word wider than that is broken); lines
// past the rectangle's height are left out, the last shown one ending in an ellipsis. With
// `bestFit` the font shrinks, down to `minFontSize`, until the text fits whole.
class Text : public Component {
public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    float fontSize = 14;  // canvas units (reference units on an overlay)
    Color color{};
    bool richText = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bestFit = false;
    float minFontSize = 10;
    // Raised after every change of the shown text.
    Event<const Text&> OnChanged;
    // Raised for every text change in the world's run (the headless driver reports them).
    static Event<const Text&>& AnyChanged(World& world);

private:
    std::string text_;
};

class Image : public Component {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    std::shared_ptr<const Texture> sprite;
    // Shown in place of `sprite` while set (a button's highlighted look).
    std::shared_ptr<const Texture> overrideSprite;
    Color color{};
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    bool preserveAspect = false;
    // False: the pointer's rays pass through the picture (a mark drawn for the pointer itself).
    bool raycastTarget = true;
    // Rounds the corners of a plain colour (no sprite), in canvas units; half the shorter side
    // at most. Horizontal and vertical fills keep the rounding at their ends.
    float cornerRadius = 0;
};

// A render target shown on a UI element (thumbnails, pictures).
class RawImage : public Component {
public:
    std::shared_ptr<const Texture> texture;
    Color color{};
    bool raycastTarget = true;
};

// A control's looks: the window tints its target graphic (its own image when none is set) by
// its state, multiplying the graphic's colour; the normal state leaves the colour as it is.
class Selectable : public Component {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    // The graphic whose colour or sprite shows the state.
    Handle<Image> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::shared_ptr<const Texture> highlightedSprite;
    std::shared_ptr<const Texture> pressedSprite;

    // Set by the pointer path: the pointer rests on the control, and is held down on it.
    bool pointerInside = false;
    bool pointerDown = false;

    // Disabled (not interactable or switched off), else pressed (held down with the pointer on
    // it), hovered, focused (`focused`: keyboard focus rests on it), normal.
    SelectionState CurrentState(bool focused) const;
    // The tint of a state (white for the normal one).
    Color TintOf(SelectionState state) const;
};

class Button : public Selectable {
public:
    Event<> onClick;
    // Raises onClick when interactable and active (the pointer's press, engine/ui/pointer_input.h).
    bool Click();
};

class ToggleGroup;

class Toggle : public Selectable {
public:
    bool IsOn() const { return is_on_; }
    // Changes the state and raises onValueChanged when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { is_on_ = on; }
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return group_.Get(); }
    Event<bool> onValueChanged;

private:
    bool is_on_ = false;
    Handle<ToggleGroup> group_;
};

// Keeps at most one of its toggles on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void NotifyOn(Toggle& toggle);
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);

private:
    std::vector<Handle<Toggle>> toggles_;
};

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    float Value() const { return value_; }
    void SetValue(float value);
    Event<float> onValueChanged;

private:
    float value_ = 0;
};

class LayoutElement : public Component {
public:
    float preferredWidth = -1;
    float preferredHeight = -1;
    bool ignoreLayout = false;
};

// Keeps the object's RectTransform as wide (and/or high) as its text's preferred size; applied
// in LateUpdate, so the layout holds at the end of the frame.
class ContentSizeFitter : public Component {
public:
    bool fitWidth = true;
    bool fitHeight = false;
    void LateUpdate() override;
    void Apply();
};

}  // namespace engine
