// The builders: every look reads its colours and sizes from engine/ui/ui_style.h, so a screen
// composed with them matches the others and the layout check's rules.
#include "src/screens/ui_composition.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/text_layout.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/ui_layout.h"
#include "src/localization/runtime_text_localization.h"
#include "src/screens/screen_sprites.h"
#include "src/widgets/modal_shade.h"
#include "src/widgets/orbiting_circle_bar.h"

namespace orvana::screens {
namespace {

namespace style = engine::ui_style;

// Surface leaves the switch instead of returning, so the last line serves both it and any value
// without a case. ButtonColour and FontSizeOf are built the same way around Primary and Body.
engine::Color PanelColour(PanelLook look) {
    switch (look) {
        case PanelLook::Raised:
            return style::kSurfaceRaised;
        case PanelLook::Scrim:
            return style::kScrim;
        case PanelLook::Surface:
            break;
    }
    return style::kSurface;
}

engine::Color ButtonColour(ButtonLook look) {
    switch (look) {
        case ButtonLook::Secondary:
            return style::kSurfaceRaised;
        case ButtonLook::Danger:
            return style::kDanger;
        case ButtonLook::Primary:
            break;
    }
    return style::kPrimary;
}

float FontSizeOf(TextRole role) {
    switch (role) {
        case TextRole::Title:
            return style::kTitleFontSize;
        case TextRole::Heading:
            return style::kHeadingFontSize;
        case TextRole::Caption:
            return style::kCaptionFontSize;
        case TextRole::Button:
            return style::kButtonFontSize;
        case TextRole::Body:
            break;
    }
    return style::kBodyFontSize;
}

// Clamping comes first because a channel may lie outside 0 to 1: 1.2 would give 306, which wraps
// to 50 in a byte, instead of 255.
unsigned char ByteOf(float channel) {
    return static_cast<unsigned char>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
}

// Gives null both for a null object and for one without a rectangle, so callers need a single
// check for either.
engine::RectTransform* RectOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::RectTransform>() : nullptr;
}

// The parent's size, as the layout helpers place in it.
engine::Vector2 ParentSize(engine::GameObject& item) {
    const engine::Transform* parent = item.GetTransform().Parent();
    const auto* rect =
        parent ? parent->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
    // Without a parent rectangle the size is 0 by 0. StackDown then centres items on x 0, and
    // shrinks them to no width when it is asked to fill.
    return rect ? rect->sizeDelta : engine::Vector2{0, 0};
}

// The control shows its states on `image` with the style's tints.
void TintStates(engine::Selectable& control, engine::Image& image) {
    control.transition = engine::Selectable::Transition::ColorTint;
    // The image is the one on the control's own object at each place this is called, so the whole
    // face of the control reacts and not its caption.
    control.targetGraphic = &image;
    control.highlightedColor = style::kHoveredTint;
    control.pressedColor = style::kPressedTint;
    control.selectedColor = style::kSelectedTint;
    control.disabledColor = style::kDisabledTint;
}

// The insets of a control's stretched captions: clear of its rounded corners.
engine::Vector2 CaptionInsets(const engine::GameObject& object) {
    // Resize and FitCaptions must both take their insets from here: Resize recognises a stretched
    // caption by the very size FitCaptions gave it.
    return object.GetComponent<engine::Selectable>() ? engine::Vector2{style::kSpacing, 4}
                                                     : engine::Vector2{0, 0};
}

// Gives the item a new size; captions that were stretched over it stay stretched over it, others
// (a tile's caption under its picture) keep their place.
void Resize(engine::GameObject& item, engine::Vector2 size) {
    engine::RectTransform* rect = RectOf(&item);
    if (!rect)
        return;
    // The old size has to be read before it is overwritten, as it is what tells a stretched
    // caption from one with a size of its own.
    const engine::Vector2 old = rect->sizeDelta;
    const engine::Vector2 insets = CaptionInsets(item);
    rect->sizeDelta = size;
    const engine::Transform& transform = item.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        engine::GameObject& caption = transform.GetChild(i)->GetGameObject();
        engine::RectTransform* own = RectOf(&caption);
        // Only direct children that hold a text and sit exactly at their anchor can count as
        // stretched; a caption that was moved is left alone.
        if (!own || !caption.GetComponent<engine::Text>() || own->anchoredPosition.x != 0 ||
            own->anchoredPosition.y != 0)
            continue;
        const engine::Vector2 d = own->sizeDelta;
        // Accepts a caption as large as the whole item or smaller by the insets, each within one
        // unit. If the insets were 8 and 4, a 200 by 40 control would match captions of 200 by 40
        // and 184 by 32, and widening it to 300 would make either of them 284 by 32.
        const bool stretched = (std::abs(d.x - old.x) < 1 && std::abs(d.y - old.y) < 1) ||
                               (std::abs(d.x - (old.x - 2 * insets.x)) < 1 &&
                                std::abs(d.y - (old.y - 2 * insets.y)) < 1);
        if (stretched)
            own->sizeDelta = {std::max(0.0f, size.x - 2 * insets.x),
                              std::max(0.0f, size.y - 2 * insets.y)};
    }
}

// Puts the item's pivot at a point of its parent measured from the parent's top-left corner.
void PlaceFromTopLeft(engine::GameObject& item, float x, float y, engine::Vector2 size) {
    engine::RectTransform* rect = RectOf(&item);
    if (!rect)
        return;
    // The anchor is the parent's top-left corner and y grows upwards in it, hence the minus below.
    // The pivot is the middle of the item's top edge, so x 100 with a width of 60 covers 70 to
    // 130.
    rect->anchor = {0, 1};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {x, -y};
    Resize(item, size);
}

}  // namespace

// Centres each direct text child and stretches it over the control, whatever place or size it had.
// That differs from Resize, which spares captions with their own place, so a control with a
// caption under a picture would lose that arrangement here.
void FitCaptions(engine::GameObject& control) {
    const auto* own = control.GetComponent<engine::RectTransform>();
    if (!own)
        return;
    const engine::Vector2 insets = CaptionInsets(control);
    const engine::Transform& transform = control.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        engine::GameObject& caption = transform.GetChild(i)->GetGameObject();
        // Insets are taken off both sides, and a control smaller than its insets gives a size of 0
        // rather than a negative one.
        if (caption.GetComponent<engine::Text>())
            Place(&caption, 0, 0, std::max(0.0f, own->sizeDelta.x - 2 * insets.x),
                  std::max(0.0f, own->sizeDelta.y - 2 * insets.y));
    }
}

// The size is in canvas units, which the scale turns into world units. A null parent puts the
// canvas at the top of the world.
engine::GameObject* WorldCanvas(engine::World& world, std::string_view name,
                                engine::GameObject* parent, engine::Vector2 size) {
    engine::GameObject* canvas =
        world.CreateGameObject(std::string(name), parent ? &parent->GetTransform() : nullptr);
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas->AddComponent<engine::RectTransform>()->sizeDelta = size;
    canvas->GetTransform().SetLocalScale(engine::Vector3(style::kWorldCanvasScale));
    return canvas;
}

// Turns an existing canvas into one standing in the world, adding the canvas and rectangle only
// where they are missing, so it can be called on an object that already has them.
void StandBeforeTheEye(engine::GameObject& canvas, float eyeHeight, float nearer) {
    auto* own = canvas.GetComponent<engine::Canvas>();
    if (!own)
        own = canvas.AddComponent<engine::Canvas>();
    own->renderMode = engine::Canvas::RenderMode::WorldSpace;
    auto* rect = canvas.GetComponent<engine::RectTransform>();
    if (!rect)
        rect = canvas.AddComponent<engine::RectTransform>();
    // The canvas takes the overlay's reference size, so what was laid out for the overlay keeps
    // its proportions and places.
    rect->sizeDelta = {engine::kOverlayReferenceWidth, engine::kOverlayReferenceHeight};
    canvas.GetTransform().SetLocalScale(engine::Vector3(style::kWorldCanvasScale));
    // Sets a world position, so a parent's offset does not move it. A positive `nearer` brings the
    // canvas towards the origin: 0.1 puts it 0.1 closer than the reading distance, in front of one
    // placed with 0.
    canvas.GetTransform().SetPosition({0, eyeHeight, style::kReadingDistance - nearer});
}

// The canvas is created active and gets its background first; only then is `active` applied to the
// whole card.
engine::GameObject* WorldCard(engine::World& world, std::string_view name,
                              engine::GameObject* parent, engine::Vector2 size, bool active) {
    engine::GameObject* card = WorldCanvas(world, name, parent, size);
    DressPanel(*card, PanelLook::Surface);
    card->SetActive(active);
    return card;
}

engine::GameObject* Panel(engine::World& world, std::string_view name, engine::GameObject& parent,
                          PanelLook look, bool active) {
    engine::GameObject* panel = UiObject(world, name, parent, active);
    DressPanel(*panel, look);
    return panel;
}

// Reuses an image the object already has, so a panel can be dressed again to change its look
// without gaining a second background.
engine::Image* DressPanel(engine::GameObject& object, PanelLook look) {
    auto* image = object.GetComponent<engine::Image>();
    if (!image)
        image = object.AddComponent<engine::Image>();
    // Any earlier sprite is dropped so that the flat colour and the corner radius alone make the
    // look.
    image->sprite = nullptr;
    image->color = PanelColour(look);
    // The scrim has square corners because it dims the whole screen; rounded ones would leave its
    // corners undimmed.
    image->cornerRadius = look == PanelLook::Scrim     ? 0
                          : look == PanelLook::Surface ? style::kPanelRadius
                                                       : style::kControlRadius;
    return image;
}

engine::Text* StyledText(engine::World& world, std::string_view name, engine::GameObject& parent,
                         std::string_view text, TextRole role, engine::TextAnchor alignment) {
    return DressText(*Label(world, name, parent, text), role, alignment);
}

engine::Text* DressText(engine::Text& text, TextRole role, engine::TextAnchor alignment) {
    text.fontSize = FontSizeOf(role);
    // Sets the colour by role alone, so a caller that wants another colour has to assign it after
    // this call, as Badge and MakeChoiceTile do.
    text.color = role == TextRole::Caption ? style::kTextMuted : style::kText;
    text.alignment = alignment;
    // Must follow the font size, because FitText limits its minimum by the size already set.
    FitText(text);
    return &text;
}

// The order inside matters. The label, the button component and the size must exist before
// DressButton runs, since it styles the text children it finds, ties the tints to the control and
// fits the captions to the current size.
engine::Button* StyledButton(engine::World& world, std::string_view name,
                             engine::GameObject& parent, std::string_view caption, ButtonLook look,
                             bool active) {
    engine::GameObject* object = UiObject(world, name, parent, active);
    Label(world, "Label", *object, caption);
    auto* button = object->AddComponent<engine::Button>();
    RectOf(object)->sizeDelta = {style::kButtonWidth, style::kControlHeight};
    DressButton(*object, look);
    return button;
}

// Can be applied to an existing control again and again; Tabs does so to move the highlight from
// one button to another.
void DressButton(engine::GameObject& control, ButtonLook look) {
    auto* image = control.GetComponent<engine::Image>();
    if (!image)
        image = control.AddComponent<engine::Image>();
    image->sprite = nullptr;
    image->color = ButtonColour(look);
    image->cornerRadius = style::kControlRadius;
    // An object without a selectable component still gets the colour and corners, just no hover,
    // press or disabled states.
    if (auto* selectable = control.GetComponent<engine::Selectable>())
        TintStates(*selectable, *image);
    if (auto* rect = RectOf(&control)) {
        // Each side is raised to the smallest usable size but never reduced: with a minimum of 44,
        // a 30 by 60 control would become 44 by 60.
        rect->sizeDelta.x = std::max(rect->sizeDelta.x, style::kMinControlSize);
        rect->sizeDelta.y = std::max(rect->sizeDelta.y, style::kMinControlSize);
    }
    const engine::Transform& transform = control.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        // Each direct text child takes the button role, which replaces any font size, colour or
        // alignment set on it earlier.
        if (auto* caption = transform.GetChild(i)->GetGameObject().GetComponent<engine::Text>())
            DressText(*caption, TextRole::Button);
    }
    // Comes last because the captions are stretched to the size that may just have been raised.
    FitCaptions(control);
}

// Builds a tile whose whole surface is the button, with the picture and caption as children. The
// caption has a docked place at the bottom, so the tile should not go through FitCaptions or
// DressButton, which would spread the caption over the picture.
Tile MakeTile(engine::World& world, std::string_view name, engine::GameObject& parent,
              std::string_view caption) {
    Tile tile;
    tile.root = Panel(world, name, parent, PanelLook::Raised);
    RectOf(tile.root)->sizeDelta = {style::kTileWidth, style::kTileHeight};
    tile.button = tile.root->AddComponent<engine::Button>();
    // The image is there to be found because Panel has already dressed the root.
    TintStates(*tile.button, *tile.root->GetComponent<engine::Image>());
    constexpr float kInset = 8;
    engine::GameObject* picture = UiObject(world, "Picture", *tile.root);
    // The picture keeps one inset above it and one between it and the caption strip. In a tile 200
    // high with a caption of 40, its height would be 200 - 40 - 16 = 144, reaching from 8 to 152
    // below the top, with the caption starting at 160.
    Dock(picture, {0.5f, 1}, {0, -kInset},
         {style::kTileWidth - 2 * kInset,
          style::kTileHeight - style::kTileCaptionHeight - 2 * kInset});
    tile.picture = picture->AddComponent<engine::RawImage>();
    engine::GameObject* label = UiObject(world, "Caption", *tile.root);
    Dock(label, {0.5f, 0}, {0, 0}, {style::kTileWidth - 2 * kInset, style::kTileCaptionHeight});
    tile.caption = label->AddComponent<engine::Text>();
    tile.caption->SetText(std::string(caption));
    DressText(*tile.caption, TextRole::Body);
    return tile;
}

ChoiceTile MakeChoiceTile(engine::World& world, std::string_view name, engine::GameObject& parent,
                          std::string_view title, std::string_view hint, engine::Vector2 size) {
    ChoiceTile tile;
    tile.root = Panel(world, name, parent, PanelLook::Raised);
    RectOf(tile.root)->sizeDelta = size;
    tile.button = tile.root->AddComponent<engine::Button>();
    TintStates(*tile.button, *tile.root->GetComponent<engine::Image>());
    const float inner = size.x - 2 * style::kPadding;
    // The heading keeps clear of the mark on its right.
    const float title_width = inner - 2 * (style::kMarkSize + style::kSpacing);
    tile.title = StyledText(world, "Title", *tile.root, title, TextRole::Heading);
    Dock(&tile.title->GetGameObject(), {0.5f, 1}, {0, -style::kPadding}, {title_width, 32});
    tile.hint = StyledText(world, "Hint", *tile.root, hint, TextRole::Body,
                           engine::TextAnchor::UpperCenter);
    // Set after StyledText, which has just given the text the ordinary body colour.
    tile.hint->color = style::kTextMuted;
    // The 32 is the title's height from the Dock call above; the two must change together, or the
    // hint overlaps the title or drifts from it.
    const float hint_top = style::kPadding + 32 + style::kSpacing;
    // The hint takes what is left down to the bottom padding, and a tile too short for it gives a
    // height of 0 instead of a negative one.
    Dock(&tile.hint->GetGameObject(), {0.5f, 1}, {0, -hint_top},
         {inner, std::max(0.0f, size.y - hint_top - style::kPadding)});
    engine::GameObject* mark = UiObject(world, "Mark", *tile.root);
    Dock(mark, {1, 1}, {-style::kSpacing, -style::kSpacing}, {style::kMarkSize, style::kMarkSize});
    tile.mark = mark->AddComponent<engine::Image>();
    engine::GameObject* accent = UiObject(world, "Accent", *tile.root);
    // A strip 6 high near the bottom edge, two spacings in from either side.
    Dock(accent, {0.5f, 0}, {0, style::kSpacing / 2}, {size.x - 4 * style::kSpacing, 6});
    tile.accent = accent->AddComponent<engine::Image>();
    // The strip starts in the tile's own surface colour, so it does not stand out until the caller
    // gives it another sprite.
    tile.accent->sprite = ColourSprite(style::kSurfaceRaised);
    return tile;
}

// Returns the dots in page order with the first one lit. Nothing here follows page changes, so the
// caller moves the highlight by recolouring the images.
std::vector<engine::Image*> PageDots(engine::World& world, engine::GameObject& row, int count) {
    std::vector<engine::Image*> dots;
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* dot = UiObject(world, "Dot " + std::to_string(i), row);
        RectOf(dot)->sizeDelta = {style::kPageDotSize, style::kPageDotSize};
        auto* image = dot->AddComponent<engine::Image>();
        image->color = i == 0 ? style::kText : style::kTrack;
        // A radius of half the side turns the square into a circle.
        image->cornerRadius = style::kPageDotSize / 2;
        dots.push_back(image);
        objects.push_back(dot);
    }
    if (auto* rect = RectOf(&row)) {
        // Widens the row if needed but never narrows it. The width allows one spacing per dot, one
        // more than the stack uses: five dots of 10 with a spacing of 8 would reserve 90 and fill
        // 82.
        rect->sizeDelta = {
            std::max(rect->sizeDelta.x, count * (style::kPageDotSize + style::kSpacing)),
            std::max(rect->sizeDelta.y, style::kPageDotSize)};
    }
    // Has to follow the sizing of the dots, because the stack reads their widths.
    StackAcross(objects, style::kSpacing);
    return dots;
}

// Returns the texts, not the boxes, from left to right. They start empty, and the caller writes
// one character into each.
std::vector<engine::Text*> DigitBoxes(engine::World& world, engine::GameObject& row, int count) {
    std::vector<engine::Text*> texts;
    std::vector<engine::GameObject*> boxes;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* box =
            Panel(world, "Digit Box " + std::to_string(i), row, PanelLook::Raised);
        RectOf(box)->sizeDelta = {style::kDigitBoxWidth, style::kDigitBoxHeight};
        engine::Text* digit = StyledText(world, "Digit", *box, "", TextRole::Title);
        // The digit covers its box completely; the box is a plain panel, so there are no control
        // insets to keep clear.
        Place(&digit->GetGameObject(), 0, 0, style::kDigitBoxWidth, style::kDigitBoxHeight);
        texts.push_back(digit);
        boxes.push_back(box);
    }
    if (auto* rect = RectOf(&row)) {
        rect->sizeDelta = {
            std::max(rect->sizeDelta.x, count * (style::kDigitBoxWidth + style::kSpacing)),
            std::max(rect->sizeDelta.y, style::kDigitBoxHeight)};
    }
    StackAcross(boxes, style::kSpacing);
    return texts;
}

// Returns the fill rather than the track, so the caller shows progress by setting `fillAmount`
// from 0 to 1. The fill has the track's full size, and its width must not be changed to show
// progress.
engine::Image* ProgressBar(engine::World& world, std::string_view name, engine::GameObject& parent,
                           float width) {
    engine::GameObject* track = UiObject(world, name, parent);
    RectOf(track)->sizeDelta = {width, style::kProgressBarHeight};
    auto* back = track->AddComponent<engine::Image>();
    back->color = style::kTrack;
    back->cornerRadius = style::kProgressBarHeight / 2;
    engine::GameObject* fill = UiObject(world, "Fill", *track);
    Place(fill, 0, 0, width, style::kProgressBarHeight);
    auto* image = fill->AddComponent<engine::Image>();
    image->color = style::kPrimary;
    image->cornerRadius = style::kProgressBarHeight / 2;
    image->fillMethod = engine::Image::FillMethod::Horizontal;
    image->fillAmount = 0;
    return image;
}

engine::Image* ProgressRing(engine::World& world, std::string_view name, engine::GameObject& parent,
                            float size) {
    constexpr float kBand = 0.16f;  // of the radius
    engine::GameObject* ring = UiObject(world, name, parent);
    RectOf(ring)->sizeDelta = {size, size};
    auto* back = ring->AddComponent<engine::Image>();
    // One 128 pixel ring serves any displayed size. The track and the fill are tinted by their own
    // colours, which works because the sprite is white.
    back->sprite = RingSprite(128, kBand);
    back->color = style::kTrack;
    engine::GameObject* fill = UiObject(world, "Fill", *ring);
    Place(fill, 0, 0, size, size);
    auto* image = fill->AddComponent<engine::Image>();
    // Sharing the track's sprite makes the filled arc cover the track exactly.
    image->sprite = back->sprite;
    image->color = style::kPrimary;
    image->fillMethod = engine::Image::FillMethod::Radial360;
    image->fillAmount = 0;
    return image;
}

// Alpha is not passed on: the disc is opaque whatever the colour's alpha. Colours that round to
// the same bytes share one drawn sprite.
std::shared_ptr<const engine::Texture> MarkSprite(BadgeMark mark, engine::Color colour) {
    return BadgeSprite(64, ByteOf(colour.r), ByteOf(colour.g), ByteOf(colour.b), mark);
}

// Like MarkSprite this drops alpha, so a translucent colour comes out solid.
std::shared_ptr<const engine::Texture> ColourSprite(engine::Color colour) {
    return SolidSprite(ByteOf(colour.r), ByteOf(colour.g), ByteOf(colour.b));
}

// The width is measured from the text given here and does not follow later changes. A longer text
// set afterwards has to shrink to fit, so a badge whose text varies needs its width updated by the
// caller.
engine::Text* Badge(engine::World& world, std::string_view name, engine::GameObject& parent,
                    std::string_view text, engine::Color colour) {
    engine::GameObject* badge = UiObject(world, name, parent);
    auto* image = badge->AddComponent<engine::Image>();
    image->color = colour;
    image->cornerRadius = style::kBadgeHeight / 2;
    const float width =
        engine::TextMeasure::Width(text, style::kCaptionFontSize) + 2 * style::kSpacing;
    RectOf(badge)->sizeDelta = {width, style::kBadgeHeight};
    engine::Text* caption = StyledText(world, "Text", *badge, text, TextRole::Caption);
    // Replaces the muted colour of the caption role, which StyledText has just set, with the one
    // meant for light backgrounds.
    caption->color = style::kTextOnLight;
    Place(&caption->GetGameObject(), 0, 0, width, style::kBadgeHeight);
    return caption;
}

// Hands the text back so that calls can be nested, and passes null through. The check for an
// existing component makes a second call harmless: the text never gets two translators from here.
engine::Text* Translated(engine::Text* text) {
    if (text && !text->GetComponent<RuntimeTextLocalization>())
        text->GetGameObject().AddComponent<RuntimeTextLocalization>()->text = text;
    return text;
}

// Covers only texts directly under the button; deeper ones have to be passed to the other overload
// one by one.
engine::Button* Translated(engine::Button* button) {
    if (!button)
        return button;
    const engine::Transform& transform = button->GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i)
        Translated(transform.GetChild(i)->GetGameObject().GetComponent<engine::Text>());
    return button;
}

Modal ModalPanel(engine::World& world, std::string_view name, engine::GameObject& parent,
                 engine::Vector2 size, bool active) {
    // Large enough to dim a canvas of any shape; drawn over what came before it, it also takes
    // the presses meant for what lies under it.
    constexpr float kWholeScreen = 4096;
    Modal modal;
    // The card is a child of the scrim, so the root's active state shows or hides the two
    // together, and `active` is applied to the root only.
    modal.root = Place(Panel(world, name, parent, PanelLook::Scrim, active), 0, 0, kWholeScreen,
                       kWholeScreen);
    modal.root->AddComponent<ModalRoot>();
    modal.card = Place(Panel(world, "Card", *modal.root), 0, 0, size.x, size.y);
    // Wholly opaque: nothing of the screen under it shows through.
    modal.card->GetComponent<engine::Image>()->color.a = 1;
    return modal;
}

// Hides by transparency and leaves the object active, so its components are not switched off with
// it. The two flags matter as much as the alpha: without them an invisible object could still take
// presses meant for what lies behind it.
void ShowSeeThrough(engine::GameObject& object, bool shown) {
    auto* group = object.GetComponent<engine::CanvasGroup>();
    if (!group)
        group = object.AddComponent<engine::CanvasGroup>();
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = shown;
    group->blocksRaycasts = shown;
}

// Builds one button per tab and returns a function that selects a tab by index. An index past the
// last tab hides each page and leaves no button highlighted.
std::function<void(std::size_t)> Tabs(engine::World& world, engine::GameObject& row,
                                      const std::vector<TabSpec>& tabs, engine::Vector2 size,
                                      std::size_t selected) {
    struct Tab {
        // Handles rather than plain pointers, because the listeners may outlive a page or button;
        // `select` skips those that no longer resolve.
        engine::Handle<engine::GameObject> button, page;
    };
    // The list is shared by the click listeners and the returned function, so it lives on after
    // this call until the last of them is gone.
    auto shown = std::make_shared<std::vector<Tab>>();
    std::vector<engine::GameObject*> buttons;
    for (const TabSpec& tab : tabs) {
        engine::Button* button =
            Translated(StyledButton(world, tab.name, row, tab.caption, ButtonLook::Secondary));
        RectOf(&button->GetGameObject())->sizeDelta = size;
        // StyledButton fitted the caption to the default size, so it is fitted again after the
        // size changes.
        FitCaptions(button->GetGameObject());
        shown->push_back({&button->GetGameObject(), tab.page});
        buttons.push_back(&button->GetGameObject());
    }
    StackAcross(buttons, style::kSpacing);
    auto select = [shown](std::size_t index) {
        for (std::size_t i = 0; i < shown->size(); ++i) {
            const Tab& tab = (*shown)[i];
            if (engine::GameObject* page = tab.page.Get())
                ShowSeeThrough(*page, i == index);
            // Dressing again keeps the button's size unless it is below the minimum, so switching
            // tabs does not shift the row.
            if (engine::GameObject* button = tab.button.Get())
                DressButton(*button, i == index ? ButtonLook::Primary : ButtonLook::Secondary);
        }
    };
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->GetComponent<engine::Button>()->onClick.AddListener([select, i] { select(i); });
    // The first selection is applied here, so the pages and buttons agree before anyone presses a
    // tab. It needs the buttons already in the list.
    select(selected);
    return select;
}

OrbittingCircleBar* BusySpinner(engine::World& world, std::string_view name,
                                engine::GameObject& parent, float size, bool active) {
    constexpr int kBars = 12;
    const float bar = size * 0.2f;
    engine::GameObject* root = UiObject(world, name, parent, active);
    RectOf(root)->sizeDelta = {size, size};
    auto* spinner = root->AddComponent<OrbittingCircleBar>();
    spinner->smoothness = kBars;
    spinner->orbitLength = 5;
    // Leaves room for half a dot outside the orbit: a size of 100 gives dots of 20 and a value of
    // 40, so a dot centred at that distance ends at 50, the root's edge.
    spinner->radiusMultiplier = (size - bar) / 2;
    spinner->invisibleColor = style::kTrack;
    spinner->visibleColor = style::kText;
    for (int i = 0; i < kBars; ++i) {
        engine::GameObject* dot = UiObject(world, "Bar " + std::to_string(i), *root);
        auto* rect = RectOf(dot);
        rect->sizeDelta = {bar, bar};
        auto* image = dot->AddComponent<engine::Image>();
        image->color = style::kTrack;
        image->cornerRadius = bar / 2;
        // Both lists are filled in the same step, so one index means the same dot in each.
        spinner->bars.emplace_back(rect);
        spinner->images.emplace_back(image);
    }
    return spinner;
}

// Places items from the top and returns the height they need, without resizing the parent. With
// padding 10, spacing 5 and heights of 20 and 30, the tops are at 10 and 35 and the result is 75.
// An empty list gives twice the padding.
float StackDown(const std::vector<engine::GameObject*>& items, float padding, float spacing,
                bool fillWidth) {
    float y = padding;
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::GameObject* item = items[i];
        engine::RectTransform* rect = RectOf(item);
        // Null entries and objects without a rectangle are passed over and add no height.
        if (!rect)
            continue;
        // The parent's width must be final before the call, since it decides both the centre line
        // and the filled width.
        const engine::Vector2 parent = ParentSize(*item);
        engine::Vector2 size = rect->sizeDelta;
        if (fillWidth)
            size.x = std::max(0.0f, parent.x - 2 * padding);
        PlaceFromTopLeft(*item, parent.x / 2, y, size);
        y += size.y + (i + 1 < items.size() ? spacing : 0);
    }
    return y + padding;
}

// Centres the items as a row on their parent's middle and returns the row's width, leaving the
// parent's size alone. Widths of 40 and 60 with a spacing of 10 total 110, so the centres land at
// -35 and 25. Hidden items still take up room.
float StackAcross(const std::vector<engine::GameObject*>& items, float spacing) {
    float total = 0;
    for (engine::GameObject* item : items) {
        if (engine::RectTransform* rect = RectOf(item))
            total += rect->sizeDelta.x;
    }
    // The empty case is handled apart because the size is unsigned, and 0 - 1 would become a huge
    // number.
    total += spacing * static_cast<float>(items.empty() ? 0 : items.size() - 1);
    float x = -total / 2;
    for (engine::GameObject* item : items) {
        engine::RectTransform* rect = RectOf(item);
        if (!rect)
            continue;
        // Anchor and pivot are both the middle, so items of different heights share one centre
        // line.
        rect->anchor = rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {x + rect->sizeDelta.x / 2, 0};
        x += rect->sizeDelta.x + spacing;
    }
    return total;
}

// Gives each item the size of `cell` and centres each row, including a shorter last one. Unlike
// StackDown it does not skip null entries, so the list must hold none.
float LayOutGrid(const std::vector<engine::GameObject*>& items, int columns, engine::Vector2 cell,
                 float padding, float spacing) {
    // Keeps the division below from a zero column count and `front()` from an empty list.
    if (columns < 1 || items.empty())
        return 2 * padding;
    // The first item's parent stands for that of the whole grid, so the items are expected to
    // share one.
    const engine::Vector2 parent = ParentSize(*items.front());
    const std::size_t per_row = static_cast<std::size_t>(columns);
    // Rounds up so a partly filled row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
    const std::size_t rows = (items.size() + per_row - 1) / per_row;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t row = i / per_row, column = i % per_row;
        // The last row may hold fewer: with 7 items in 3 columns, row 2 has 7 - 6 = 1, which is
        // then centred on its own.
        const std::size_t in_row = std::min(per_row, items.size() - row * per_row);
        const float row_width =
            static_cast<float>(in_row) * cell.x + static_cast<float>(in_row - 1) * spacing;
        // This is the cell's middle, as PlaceFromTopLeft expects. In a parent 320 wide, two cells
        // of 100 with a spacing of 10 make a row of 210 that starts at 55, with centres at 105 and
        // 215.
        const float x = (parent.x - row_width) / 2 +
                        static_cast<float>(column) * (cell.x + spacing) + cell.x / 2;
        PlaceFromTopLeft(*items[i], x, padding + static_cast<float>(row) * (cell.y + spacing),
                         cell);
    }
    return 2 * padding + static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * spacing;
}

// Sizes the card to its content, then stacks the rows from the top and sets the buttons along the
// bottom. The card's width and the heights of rows and buttons must be set beforehand; only the
// card's height is worked out. A card without a rectangle returns 0 and nothing is placed.
float LayOutCard(engine::GameObject& card, const std::vector<engine::GameObject*>& rows,
                 const std::vector<engine::GameObject*>& buttons, float padding, float spacing) {
    engine::RectTransform* own = RectOf(&card);
    if (!own)
        return 0;
    float height = 2 * padding;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const engine::RectTransform* rect = RectOf(rows[i]))
            height += rect->sizeDelta.y + (i > 0 ? spacing : 0);
    }
    float button_height = 0, row_width = 0;
    for (engine::GameObject* button : buttons) {
        if (const engine::RectTransform* rect = RectOf(button)) {
            button_height = std::max(button_height, rect->sizeDelta.y);
            row_width += rect->sizeDelta.x;
        }
    }
    if (!buttons.empty()) {
        // Buttons share one line, so only the tallest adds height, set off from the rows by a
        // double spacing. Padding 20, spacing 10, rows of 30 and 50 and a button of 40 give 40 +
        // 30 + 60 + 40 + 20 = 190.
        height += button_height + (rows.empty() ? 0 : 2 * spacing);
        row_width += spacing * static_cast<float>(buttons.size() - 1);
    }
    own->sizeDelta.y = height;
    // The rows are widened to the card's inner width. The returned height is not used because it
    // leaves out the buttons.
    StackDown(rows, padding, spacing, true);
    float x = -row_width / 2;
    for (engine::GameObject* button : buttons) {
        engine::RectTransform* rect = RectOf(button);
        if (!rect)
            continue;
        // Anchored to the bottom edge, so buttons of different heights stand on the same line. The
        // gap above them comes out right only because the card's height was set from the same
        // sums.
        rect->anchor = rect->pivot = {0.5f, 0};
        rect->anchoredPosition = {x + rect->sizeDelta.x / 2, padding};
        x += rect->sizeDelta.x + spacing;
        // A button may have been resized since it was styled, so its caption is stretched again to
        // the present size.
        FitCaptions(*button);
    }
    return height;
}

// The font size must be set before this call. The minimum never exceeds it: a font of 12 with a
// minimum of 14 keeps 12, so small text is not forced larger.
void FitText(engine::Text& text, float minimum) {
    text.bestFit = true;
    text.minFontSize = std::min(minimum, text.fontSize);
}

}  // namespace orvana::screens
