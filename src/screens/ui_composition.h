// The builders screen composers place their UI with, in the one visual language of
// engine/ui/ui_style.h: an element under a parent and its place; panels, texts by their role,
// buttons, tiles, page dots, digit boxes, progress bars and rings, badges, each either made new or
// dressed onto an object a screen already composes; and layout helpers that stack or grid a
// panel's children. Sizes are reference units (one unit is one pixel at 1280 x 720).
//
// Index: placing (UiObject, Place, Dock, PlaceControl, Label); looks (PanelLook, ButtonLook,
// TextRole); elements (panels, texts, buttons, tiles, dots, boxes, progress, badges, marks);
// modals, tabs and busy spinners; layout helpers.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"
#include "src/screens/screen_sprites.h"

namespace orvana {
class OrbittingCircleBar;
}

namespace orvana::screens {

// --- placing

// An object with a rectangle under `parent`, shown or hidden from the start.
inline engine::GameObject* UiObject(engine::World& world, std::string_view name,
                                    engine::GameObject& parent, bool active = true) {
    engine::GameObject* object = world.CreateGameObject(std::string(name), &parent.GetTransform());
    object->AddComponent<engine::RectTransform>();
    object->SetActive(active);
    return object;
}

// Puts an element at (x, y) from its parent's centre with the given size.
inline engine::GameObject* Place(engine::GameObject* object, float x, float y, float width,
                                 float height) {
    if (auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr) {
        rect->anchoredPosition = {x, y};
        rect->sizeDelta = {width, height};
    }
    return object;
}

// Docks an element at a point of its parent's rectangle (0 to 1 each way from the bottom-left,
// the element's own matching point on it), `offset` away, with the given size.
inline engine::GameObject* Dock(engine::GameObject* object, engine::Vector2 corner,
                                engine::Vector2 offset, engine::Vector2 size) {
    if (auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr) {
        rect->anchor = corner;
        rect->pivot = corner;
        rect->anchoredPosition = offset;
        rect->sizeDelta = size;
    }
    return object;
}

// Stretches an element's captions (the texts of its direct children) over it; a control's keep
// ui_style::kSpacing from its sides, so that they stay inside its rounded background.
void FitCaptions(engine::GameObject& control);

// Places a control and stretches its captions over it.
inline engine::GameObject* PlaceControl(engine::GameObject* object, float x, float y, float width,
                                        float height) {
    Place(object, x, y, width, height);
    if (object)
        FitCaptions(*object);
    return object;
}

inline engine::Text* Label(engine::World& world, std::string_view name, engine::GameObject& parent,
                           std::string_view text) {
    auto* label = UiObject(world, name, parent)->AddComponent<engine::Text>();
    label->SetText(std::string(text));
    return label;
}

// A world-space canvas `size` units large under `parent` (or at the top without one), scaled so
// that its units read as an overlay's from ui_style::kReadingDistance: compose its panel with
// the same sizes as an overlay's.
engine::GameObject* WorldCanvas(engine::World& world, std::string_view name,
                                engine::GameObject* parent, engine::Vector2 size);

// Turns an overlay canvas laid out for 1280 x 720 into a world-space canvas of that size standing
// ui_style::kReadingDistance ahead of an eye at `eyeHeight` (looking along +z), `nearer` metres
// closer (a later canvas is drawn over an earlier one), so that in the headset view it reads in
// each eye as the overlay does in the window; the head turns to see its sides.
void StandBeforeTheEye(engine::GameObject& canvas, float eyeHeight, float nearer = 0);

// A card standing on its own in the world: a world-space canvas (WorldCanvas, read as an overlay
// from ui_style::kReadingDistance) whose own object draws the card's background, `size` units
// large, under `parent` or at the top.
engine::GameObject* WorldCard(engine::World& world, std::string_view name,
                              engine::GameObject* parent, engine::Vector2 size, bool active = true);

// --- looks

enum class PanelLook {
    Surface,  // a card: the panels of a screen
    Raised,   // on a card: tiles, boxes
    Scrim,    // the dimmed screen behind a modal panel (square)
};

enum class ButtonLook {
    Primary,    // the main action
    Secondary,  // the other actions
    Danger,     // leaving, signing out, refusing
};

enum class TextRole { Title, Heading, Body, Caption, Button };

// --- elements

// A panel: a rectangle with the look's background (rounded but for the scrim).
engine::GameObject* Panel(engine::World& world, std::string_view name, engine::GameObject& parent,
                          PanelLook look = PanelLook::Surface, bool active = true);
// Gives an object a panel's background (an image, added when it has none).
engine::Image* DressPanel(engine::GameObject& object, PanelLook look = PanelLook::Surface);

// A text in its role's size and colour, wrapping and shrinking to fit its rectangle (never under
// ui_style::kMinFontSize), aligned as asked.
engine::Text* StyledText(engine::World& world, std::string_view name, engine::GameObject& parent,
                         std::string_view text, TextRole role,
                         engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
engine::Text* DressText(engine::Text& text, TextRole role,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A button: a rounded background in the look with the state tints (hovered, pressed, focused,
// disabled) and its caption "Label" over it, at least ui_style::kMinControlSize each way once
// placed (its default size is ui_style::kButtonWidth x kControlHeight).
engine::Button* StyledButton(engine::World& world, std::string_view name,
                             engine::GameObject& parent, std::string_view caption,
                             ButtonLook look = ButtonLook::Primary, bool active = true);
// Dresses a composed button (or toggle): its background, state tints and captions.
void DressButton(engine::GameObject& control, ButtonLook look = ButtonLook::Primary);

// A list tile: a raised card that is a button, its picture ("Picture", a raw image) above its
// caption ("Caption").
struct Tile {
    engine::GameObject* root = nullptr;
    engine::RawImage* picture = nullptr;
    engine::Text* caption = nullptr;
    engine::Button* button = nullptr;
};
Tile MakeTile(engine::World& world, std::string_view name, engine::GameObject& parent,
              std::string_view caption);

// A choice card: a raised button with a heading ("Title"), a line or two under it ("Hint"), a
// round mark in its top-right corner ("Mark") and a strip along its foot ("Accent", a sprite of
// the tile's colour): the screen shows on the mark and the strip which choice is taken.
struct ChoiceTile {
    engine::GameObject* root = nullptr;
    engine::Text* title = nullptr;
    engine::Text* hint = nullptr;
    engine::Image* mark = nullptr;
    engine::Image* accent = nullptr;
    engine::Button* button = nullptr;
};
ChoiceTile MakeChoiceTile(engine::World& world, std::string_view name, engine::GameObject& parent,
                          std::string_view title, std::string_view hint, engine::Vector2 size);

// `count` round dots in a row, centred on `row` (sized to hold them); their images in order.
std::vector<engine::Image*> PageDots(engine::World& world, engine::GameObject& row, int count);

// `count` raised boxes in a row under `row`, each with a centred heading-size text
// ("Digit Box 0"...); the texts in order.
std::vector<engine::Text*> DigitBoxes(engine::World& world, engine::GameObject& row, int count);

// A progress bar across `parent`'s rectangle: a rounded track and its horizontal fill; the
// fill's image (set fillAmount).
engine::Image* ProgressBar(engine::World& world, std::string_view name, engine::GameObject& parent,
                           float width);
// A progress ring `size` across: a faint full ring and its radial fill; the fill's image.
engine::Image* ProgressRing(engine::World& world, std::string_view name, engine::GameObject& parent,
                            float size);

// A round mark (a check, a cross...) in `colour`: what a checklist line or a chosen option shows.
std::shared_ptr<const engine::Texture> MarkSprite(BadgeMark mark, engine::Color colour);
// A plain sprite of one of the style's colours, for images whose look is swapped by sprite.
std::shared_ptr<const engine::Texture> ColourSprite(engine::Color colour);

// A small rounded mark with a caption (the offline mark), as wide as its text; its text.
engine::Text* Badge(engine::World& world, std::string_view name, engine::GameObject& parent,
                    std::string_view text, engine::Color colour = engine::ui_style::kWarning);

// Makes a composed text follow the screen's language: its text is the English source, shown
// translated (and again after each change of language).
engine::Text* Translated(engine::Text* text);
// The same for every caption of a control (its direct children's texts).
engine::Button* Translated(engine::Button* button);

// --- modals, tabs and busy spinners

// A modal panel: its root (named `name`) is the dimmed screen over everything drawn before it,
// and its first child "Card" is the panel of `size` in the middle. Compose the panel's content
// under the root (placed from the middle, so on the card), after the card.
struct Modal {
    engine::GameObject* root = nullptr;
    engine::GameObject* card = nullptr;
};
Modal ModalPanel(engine::World& world, std::string_view name, engine::GameObject& parent,
                 engine::Vector2 size, bool active = false);

// Shows or hides a subtree without switching it off, so that its components and tasks keep
// running: its canvas group's alpha, and whether it is pressed and reached.
void ShowSeeThrough(engine::GameObject& object, bool shown);

// One tab of a tab row: a button named `name` with `caption`, showing `page`.
struct TabSpec {
    std::string name;
    std::string caption;
    engine::GameObject* page = nullptr;
};
// Tab buttons side by side in `row` (each `size`): pressing one shows its page (ShowSeeThrough)
// and hides the others, and marks it in the primary look. `selected` is shown at first; the
// returned function selects a tab by its index.
std::function<void(std::size_t)> Tabs(engine::World& world, engine::GameObject& row,
                                      const std::vector<TabSpec>& tabs, engine::Vector2 size,
                                      std::size_t selected = 0);

// A busy spinner `size` across (OrbittingCircleBar): a ring of round bars under which a bright
// tail runs while it is shown.
OrbittingCircleBar* BusySpinner(engine::World& world, std::string_view name,
                                engine::GameObject& parent,
                                float size = engine::ui_style::kSpinnerSize, bool active = true);

// --- layout helpers: they place the objects under one parent (whose size must be set first)
// and stretch the captions of the controls among them.

// One under another from the top of the parent, `padding` in, `spacing` apart, centred across;
// each keeps its size, or spans the parent's width less the padding with `fillWidth`. Returns
// the height used, padding included.
float StackDown(const std::vector<engine::GameObject*>& items,
                float padding = engine::ui_style::kPadding,
                float spacing = engine::ui_style::kSpacing, bool fillWidth = false);
// Side by side, centred in the parent as one row, `spacing` apart; returns the row's width.
float StackAcross(const std::vector<engine::GameObject*>& items,
                  float spacing = engine::ui_style::kSpacing);
// In rows of `columns` cells of `cell` size from the top of the parent (`padding` in), the rows
// centred across, `spacing` apart; returns the height used, padding included.
float LayOutGrid(const std::vector<engine::GameObject*>& items, int columns, engine::Vector2 cell,
                 float padding = engine::ui_style::kPadding,
                 float spacing = engine::ui_style::kSpacing);

// A card's content, top down: the `rows` one under another from its top, `padding` in and
// spanning its width less the padding (each keeps its height), then the `buttons` side by side
// along its bottom, centred; the card takes the height that holds them. Returns that height.
float LayOutCard(engine::GameObject& card, const std::vector<engine::GameObject*>& rows,
                 const std::vector<engine::GameObject*>& buttons,
                 float padding = engine::ui_style::kPadding,
                 float spacing = engine::ui_style::kSpacing);

// Makes a text shrink to fit its rectangle, down to `minimum`.
void FitText(engine::Text& text, float minimum = engine::ui_style::kMinFontSize);

}  // namespace orvana::screens
