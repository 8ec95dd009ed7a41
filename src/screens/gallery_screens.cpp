// The gallery screen's objects and wiring, both layouts, laid out for 1280 x 720 under the
// session's header. The gallery layout: the join panel down the left; tabs over the classrooms,
// the demo scenes, the user's own scenes and the shared scene, each a card of swiped pages of
// tiles with its page indicator; taps open a classroom's scenes or a scene's preview, whose Enter
// button starts the viewer in the chosen viewing mode. The list layout: the keypad join, the
// classrooms (or a classroom's scenes) and the user's own scenes side by side, each a paged
// container view; a ready scene's tap starts the viewer at once.
#include "src/screens/gallery_screens.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/app_shell/error_receiver.h"
#include "src/classrooms/classroom_collection_controller.h"
#include "src/classrooms/classroom_errors.h"
#include "src/code_entry/code_controller.h"
#include "src/code_entry/confirmation_panel.h"
#include "src/code_entry/join_classroom_keyboard.h"
#include "src/configuration/prefs_key.h"
#include "src/gallery/browsing_lists.h"
#include "src/gallery/classroom_collection_panel.h"
#include "src/gallery/gallery_controller.h"
#include "src/gallery/gallery_manager.h"
#include "src/gallery/gallery_view.h"
#include "src/localization/text_localization_data.h"
#include "src/localization/text_localization_manager.h"
#include "src/scene_entry/scene_selection.h"
#include "src/scene_entry/shared_content_loader.h"
#include "src/scene_entry/shared_link.h"
#include "src/screens/gallery_session.h"
#include "src/screens/screen_parts.h"
#include "src/screens/ui_composition.h"
#include "src/vr_input/bluetooth_controller_button.h"
#include "src/widgets/grid_layout_group.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/list_view.h"
#include "src/widgets/modal_shade.h"
#include "src/widgets/number_pad.h"
#include "src/widgets/observed_panel.h"
#include "src/widgets/orbiting_circle_bar.h"
#include "src/widgets/page_controller.h"
#include "src/widgets/page_swiper.h"
#include "src/widgets/rectangle_divider.h"
#include "src/widgets/swipe_instruction.h"

namespace orvana {
// The helpers have a namespace of their own: the screens library is compiled in batches, where a
// helper's name must not meet another file's.
namespace {
namespace gallery_parts {

namespace style = engine::ui_style;
using engine::Vector2;
using screens::ButtonLook;
using screens::TextRole;

constexpr int kItemsPerPage = 6;
constexpr std::string_view kPageTemplate = "Prefabs/Gallery/Page";
constexpr std::string_view kItemTemplate = "Prefabs/Gallery/Item";
constexpr std::string_view kHeadsetPageTemplate = "Prefabs/Gallery/Headset Page";
constexpr std::string_view kHeadsetItemTemplate = "Prefabs/Gallery/Headset Item";
constexpr std::string_view kListContainerTemplate = "Prefabs/List/Container";
constexpr std::string_view kListItemTemplate = "Prefabs/List/Item";

// --- where things sit, in reference units from their parent's middle (y up)

// The gallery layout's cards and the scene preview, in the window or in the headset view, where
// each part stands on a canvas of its own around the student, narrow enough to read whole in
// one eye (640 of its units across). A card: its heading row, the strip of its pages, the page
// indicator's row; a page: two rows of three tiles.
struct Geometry {
    Vector2 card;
    Vector2 tile;
    std::string_view pageTemplate, itemTemplate;
    // The page indicator's controls: first, previous, "1 of 2", next, last, go to page.
    std::array<float, 6> indicator;
    float indicatorGap;
    // The preview: its card, the picture and the texts beside it, the viewing modes, the foot.
    Vector2 preview, picture, pictureAt, nameAt, nameSize, authorAt;
    float modesHeadingY, modesY;
    Vector2 mode;
    float modeGap, footY, closeX, enterX;

    static constexpr Vector2 kTileGap{16, 12};
    float HeadingY() const { return card.y / 2 - 38; }
    float IndicatorY() const { return -(card.y / 2 - 36); }
    Vector2 Strip() const { return {card.x - 32, 2 * tile.y + kTileGap.y}; }
};

constexpr Geometry kWindowGeometry{{804, 560},
                                   {232, 204},
                                   kPageTemplate,
                                   kItemTemplate,
                                   {100, 116, 120, 100, 100, 136},
                                   12,
                                   {760, 580},
                                   {384, 216},
                                   {-164, 160},
                                   {196, 190},
                                   {300, 100},
                                   {196, 110},
                                   10,
                                   -86,
                                   {224, 112},
                                   20,
                                   -236,
                                   140,
                                   300};
constexpr Geometry kHeadsetGeometry{{600, 520},
                                    {180, 180},
                                    kHeadsetPageTemplate,
                                    kHeadsetItemTemplate,
                                    {80, 100, 82, 80, 80, 116},
                                    4,
                                    {600, 600},
                                    {288, 162},
                                    {-132, 195},
                                    {146, 230},
                                    {260, 90},
                                    {146, 160},
                                    80,
                                    -30,
                                    {176, 124},
                                    12,
                                    -250,
                                    58,
                                    218};

constexpr float kHeadingHeight = 32;
constexpr Vector2 kJoinPanel{440, 620};
// The join panel's message area, under its keypad: notices and the swipe hint.
constexpr Vector2 kMessageAt{0, -225}, kMessageSize{400, 120};

// The list layout's columns: the keypad, the classrooms (or a classroom's scenes), the own scenes.
constexpr Vector2 kPadColumnSize{400, 620};
constexpr Vector2 kListColumnSize{416, 620};
constexpr Vector2 kListAt{0, 28}, kListArea{384, 452};
constexpr float kListArrowsY = -266;

constexpr Vector2 kKey{120, 60};
constexpr float kKeyGap = 12;

// --- small builders

engine::GameObject* Ui(engine::World& world, std::string_view name, engine::GameObject& parent,
                       bool active = true) {
    return screens::UiObject(world, name, parent, active);
}

engine::GameObject* PlacedUi(engine::World& world, std::string_view name,
                             engine::GameObject& parent, Vector2 at, Vector2 size,
                             bool active = true) {
    return screens::Place(Ui(world, name, parent, active), at.x, at.y, size.x, size.y);
}

// A translated text in its role, placed.
engine::Text* Caption(engine::World& world, std::string_view name, engine::GameObject& parent,
                      std::string_view text, TextRole role, Vector2 at, Vector2 size,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    engine::Text* label =
        screens::Translated(screens::StyledText(world, name, parent, text, role, alignment));
    screens::Place(&label->GetGameObject(), at.x, at.y, size.x, size.y);
    return label;
}

// A text the program fills (a name, a server's message): not translated.
engine::Text* Shown(engine::World& world, std::string_view name, engine::GameObject& parent,
                    TextRole role, Vector2 at, Vector2 size,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    engine::Text* label = screens::StyledText(world, name, parent, "", role, alignment);
    screens::Place(&label->GetGameObject(), at.x, at.y, size.x, size.y);
    return label;
}

engine::Button* PlacedButton(engine::World& world, std::string_view name,
                             engine::GameObject& parent, std::string_view caption, Vector2 at,
                             Vector2 size, ButtonLook look = ButtonLook::Primary) {
    engine::Button* button =
        screens::Translated(screens::StyledButton(world, name, parent, caption, look));
    screens::PlaceControl(&button->GetGameObject(), at.x, at.y, size.x, size.y);
    return button;
}

// A heading at the left of a card's heading row.
engine::Text* CardHeading(engine::World& world, engine::GameObject& card, std::string_view text,
                          float left, float width, float y) {
    return Caption(world, "Heading", card, text, TextRole::Heading, {left + width / 2, y},
                   {width, kHeadingHeight}, engine::TextAnchor::MiddleLeft);
}

// Tags an object with the name under which it is observed, and with the label that carries its
// message if there is one. Both layouts use the same names for matching panels, such as
// "classroom-scenes" and "invalid-code", so keep the two uses equal when renaming one.
void Observe(engine::GameObject& object, std::string_view name, engine::Text* message = nullptr) {
    auto* panel = object.AddComponent<ObservedPanel>();
    panel->panelName = std::string(name);
    panel->message = message;
}

void SetShownLater(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

// The keys of a pad in a telephone's grid: "1" to "9", then `bottom_left`, "0", `bottom_right`
// (made by the callers, which pass them here to be placed), `cell` each, `kKeyGap` apart.
std::vector<engine::Handle<NumberKey>> PadKeys(engine::World& world, engine::GameObject& pad,
                                               engine::GameObject* bottom_left,
                                               engine::GameObject* bottom_right,
                                               Vector2 cell = kKey) {
    std::vector<engine::Handle<NumberKey>> keys;
    std::vector<engine::GameObject*> order;
    auto key = [&](int digit) {
        engine::Button* button = screens::StyledButton(
            world, std::to_string(digit), pad, std::to_string(digit), ButtonLook::Secondary);
        keys.emplace_back(button->GetGameObject().AddComponent<NumberKey>());
        return &button->GetGameObject();
    };
    for (int digit = 1; digit <= 9; ++digit)
        order.push_back(key(digit));
    order.push_back(bottom_left);
    order.push_back(key(0));
    order.push_back(bottom_right);
    std::vector<engine::GameObject*> placed;
    for (engine::GameObject* object : order) {
        if (!object)
            object = Ui(world, "Gap", pad);
        placed.push_back(object);
    }
    screens::LayOutGrid(placed, 3, cell, 0, kKeyGap);
    // The digits keep their caption in the heading size.
    for (const auto& k : keys)
        if (auto* caption = k->GetGameObject().GetComponentInChildren<engine::Text>())
            caption->fontSize = style::kHeadingFontSize;
    return keys;
}

// A list item's button and its controller button, whose press raises the button's event (so a
// touch and a controller press take the same action).
void ControllerButton(engine::GameObject& item) {
    // Adds the item's engine::Button itself, so templates that call this must not add another one.
    // The button is assigned before UseButtonEvent is called, so that the call finds it already
    // set.
    auto* controller = item.AddComponent<BluetoothControllerButton>();
    controller->button = item.AddComponent<engine::Button>();
    controller->UseButtonEvent();
}

std::shared_ptr<const engine::Texture> FallbackPicture() {
    // A dark slate in the thumbnails' shape, darker than the tiles: a scene without a picture
    // still reads as a tile with its picture missing.
    auto texture = std::make_shared<engine::Texture>();
    texture->width = 16;
    texture->height = 9;
    texture->rgba.clear();
    for (int i = 0; i < 16 * 9; ++i)
        texture->rgba.insert(texture->rgba.end(), {30, 33, 42, 255});
    return texture;
}

// A scene item with the children "Screens" (the thumbnail), "Caption/AuthorPhoto" and
// "Caption/Text" (name and author on two lines), `size` large: the list layout's items and the
// shared scene's tile. Its root is the button; the card inside it shows the button's states. The
// card and its content keep their size in the item's middle when the item is given a larger
// cell (a list page of one or two items divides its whole area among them).
engine::GameObject* SceneItem(engine::World& world, std::string_view name, Vector2 size) {
    constexpr float kInset = 6, kGap = 8, kPhoto = 32;
    engine::GameObject* item = world.CreateGameObject(std::string(name));
    item->AddComponent<engine::RectTransform>()->sizeDelta = size;
    ControllerButton(*item);
    const Vector2 card_size{size.x - 2 * kInset, size.y - 2 * kInset};
    engine::GameObject* card =
        screens::Place(screens::Panel(world, "Card", *item, screens::PanelLook::Raised), 0, 0,
                       card_size.x, card_size.y);
    auto* button = item->GetComponent<engine::Button>();
    button->targetGraphic = card->GetComponent<engine::Image>();
    button->highlightedColor = style::kHoveredTint;
    button->pressedColor = style::kPressedTint;
    button->selectedColor = style::kSelectedTint;
    button->disabledColor = style::kDisabledTint;

    const float inner = card_size.x - 2 * kGap;
    const float picture_height = inner * 9 / 16;
    const float top = card_size.y / 2 - kGap;
    engine::GameObject* screens_object = screens::UiObject(world, "Screens", *item);
    screens::Place(screens_object, 0, top - picture_height / 2, inner, picture_height);
    // Until their pictures arrive (which keep the white tint) they show the fallback picture.
    auto* picture = screens_object->AddComponent<engine::Image>();
    picture->sprite = FallbackPicture();
    const float caption_height = card_size.y - picture_height - 3 * kGap;
    engine::GameObject* caption = screens::UiObject(world, "Caption", *item);
    screens::Place(caption, 0, -card_size.y / 2 + kGap + caption_height / 2, inner, caption_height);
    engine::GameObject* photo = screens::UiObject(world, "AuthorPhoto", *caption);
    screens::Dock(photo, {0, 1}, {0, -4}, {kPhoto, kPhoto});
    photo->AddComponent<engine::Image>()->sprite = FallbackPicture();
    engine::Text* text = screens::StyledText(world, "Text", *caption, "", TextRole::Caption,
                                             engine::TextAnchor::UpperLeft);
    text->color = style::kText;
    screens::Dock(&text->GetGameObject(), {1, 1}, {0, 0}, {inner - kPhoto - kGap, caption_height});
    return item;
}

// --- the gallery layout

// A card of swiped pages: its heading row (with the list's busy mark at its right end), the
// strip of pages in its viewport, the empty list's message, and the page indicator with its
// go-to-page pad; the view that fills it. `heading_left` and `heading_right` leave room for
// buttons before the heading and at the row's right end.
struct GridCard {
    engine::GameObject* card = nullptr;
    engine::Text* heading = nullptr;
    engine::GameObject* busy = nullptr;
};

template <class View>
View* ComposeGridCard(engine::World& world, const Geometry& geometry, engine::GameObject& page,
                      std::string_view name, std::string_view heading, std::string_view empty_text,
                      engine::GameObject& modals, GridCard& out, float heading_left = 0,
                      float heading_right = 0) {
    const Vector2 size = geometry.card, strip_size = geometry.Strip();
    const float heading_y = geometry.HeadingY();
    engine::GameObject* card =
        screens::Place(screens::Panel(world, name, page), 0, 0, size.x, size.y);
    out.card = card;
    const float left = -size.x / 2 + style::kPadding + heading_left;
    const float width = std::min(360.0f, size.x - 2 * style::kPadding - heading_left -
                                             heading_right - style::kSpinnerSize - style::kSpacing);
    // An empty heading is a name the program fills in, shown as it is.
    out.heading = heading.empty() ? Shown(world, "Heading", *card, TextRole::Heading,
                                          {left + width / 2, heading_y}, {width, kHeadingHeight},
                                          engine::TextAnchor::MiddleLeft)
                                  : CardHeading(world, *card, heading, left, width, heading_y);
    out.busy =
        &screens::BusySpinner(world, "Busy", *card, style::kSpinnerSize, false)->GetGameObject();
    screens::Place(out.busy, left + width + style::kSpacing + style::kSpinnerSize / 2, heading_y,
                   style::kSpinnerSize, style::kSpinnerSize);

    // The strip rests in the card's middle (a page strip's anchored y is 0).
    engine::GameObject* strip = PlacedUi(world, "Pages", *card, {0, 0}, strip_size);
    engine::Text* empty_label =
        Caption(world, "Empty", *card, empty_text, TextRole::Body, {0, 0}, {strip_size.x - 40, 60});
    empty_label->color = style::kTextMuted;
    engine::GameObject* empty = &empty_label->GetGameObject();
    empty->SetActive(false);

    // The indicator's row: first, previous, "1 of 1", next, last, go to page.
    engine::GameObject* indicator =
        PlacedUi(world, "Pagination", *card, {0, geometry.IndicatorY()}, {strip_size.x, 48});
    auto* pagination = indicator->AddComponent<IndexedPagination>();
    struct Slot {
        std::string_view name, caption;
        float width;
    };
    const auto& widths = geometry.indicator;
    const std::vector<Slot> slots = {{"First Button", GalleryCaption::First, widths[0]},
                                     {"Prev Button", GalleryCaption::Previous, widths[1]},
                                     {"Index Text", "", widths[2]},
                                     {"Next Button", ComposedCaption::Next, widths[3]},
                                     {"Last Button", GalleryCaption::Last, widths[4]},
                                     {"Go To Page Button", GalleryCaption::GoToPage, widths[5]}};
    std::vector<engine::GameObject*> row;
    for (const Slot& slot : slots) {
        if (slot.caption.empty()) {
            pagination->indexText =
                Shown(world, slot.name, *indicator, TextRole::Body, {0, 0}, {slot.width, 48});
            pagination->indexText->SetText("1 of 1");
            row.push_back(&pagination->indexText->GetGameObject());
            continue;
        }
        engine::Button* button =
            PlacedButton(world, slot.name, *indicator, slot.caption, {0, 0},
                         {slot.width, style::kControlHeight}, ButtonLook::Secondary);
        row.push_back(&button->GetGameObject());
    }
    screens::StackAcross(row, geometry.indicatorGap);
    auto button_at = [&](std::size_t i) { return row[i]->GetComponent<engine::Button>(); };
    pagination->goToFirstButton = button_at(0);
    pagination->prevButton = button_at(1);
    pagination->nextButton = button_at(3);
    pagination->goToLastButton = button_at(4);
    pagination->goToIndexButton = button_at(5);

    // The go-to-page pad opens over the screen: the entry, the warning, its keys.
    screens::Modal go_to = screens::ModalPanel(
        world, "Go To Page Panel (" + std::string(name) + ")", modals, {440, 560});
    pagination->goToIndexPanel = go_to.root;
    Caption(world, "Heading", *go_to.root, GalleryCaption::GoToPage, TextRole::Heading, {0, 240},
            {392, 32});
    engine::GameObject* entry_box =
        screens::Place(screens::Panel(world, "Entry Box", *go_to.root, screens::PanelLook::Raised),
                       0, 180, 200, style::kDigitBoxHeight);
    auto* pad = go_to.root->AddComponent<GoToIndexKeyboard>();
    pad->code =
        Shown(world, "Entry", *entry_box, TextRole::Title, {0, 0}, {200, style::kDigitBoxHeight});
    engine::Text* warning =
        Shown(world, "Warning Text", *go_to.root, TextRole::Caption, {0, 128}, {392, 24});
    warning->color = style::kWarning;
    warning->GetGameObject().SetActive(false);
    pagination->warningText = warning;
    engine::GameObject* keys = PlacedUi(world, "Keys", *go_to.root, {0, -40},
                                        {3 * 112 + 2 * kKeyGap, 4 * 56 + 3 * kKeyGap});
    engine::Button* back = screens::Translated(screens::StyledButton(
        world, "Backspace Button", *keys, GalleryCaption::Delete, ButtonLook::Secondary));
    engine::Button* confirm = screens::Translated(
        screens::StyledButton(world, "Confirm Page Button", *keys, GalleryCaption::Go));
    pad->keys = PadKeys(world, *keys, &back->GetGameObject(), &confirm->GetGameObject(), {112, 56});
    engine::Button* cancel =
        PlacedButton(world, "Cancel Button", *go_to.root, ComposedCaption::Cancel, {0, -232},
                     {200, 48}, ButtonLook::Secondary);
    pagination->keyboard = pad;

    engine::Handle<IndexedPagination> p(pagination);
    engine::Handle<engine::GameObject> go_to_panel(go_to.root);
    engine::Handle<GoToIndexKeyboard> pad_handle(pad);
    pagination->nextButton->onClick.AddListener([p] { p->NextPage(); });
    pagination->prevButton->onClick.AddListener([p] { p->PrevPage(); });
    pagination->goToFirstButton->onClick.AddListener([p] { p->GoToFirstPage(); });
    pagination->goToLastButton->onClick.AddListener([p] { p->GoToLastPage(); });
    pagination->goToIndexButton->onClick.AddListener([p, go_to_panel] {
        go_to_panel->SetActive(true);
        p->keyboard->GetGameObject().SetActive(true);
        p->ReceiveCodeInput();
    });
    back->onClick.AddListener([pad_handle] { pad_handle->Backspace(); });
    confirm->onClick.AddListener([pad_handle] { pad_handle->Confirm(); });
    engine::Handle<engine::Text> warning_handle(warning);
    cancel->onClick.AddListener([pad_handle, go_to_panel, warning_handle] {
        pad_handle->ClearCode();
        SetShownLater(warning_handle
                          ? engine::Handle<engine::GameObject>(&warning_handle->GetGameObject())
                          : engine::Handle<engine::GameObject>(),
                      false);
        go_to_panel->SetActive(false);
    });

    auto* swiper = strip->AddComponent<IndexedPageSwiper>();
    swiper->indexedPagination = pagination;
    auto* view = card->AddComponent<View>();
    view->itemPerPage = kItemsPerPage;
    view->galleryParent = strip;
    view->indexedPagination = pagination;
    view->pageSwiper = swiper;
    view->galleryItem = std::string(geometry.itemTemplate);
    view->galleryItemPanel = std::string(geometry.pageTemplate);
    view->fallbackTexture = FallbackPicture();
    // Once a list is laid out: the empty list's message, and the page indicator only for more
    // than one page.
    engine::Handle<GalleryView> v(view);
    engine::Handle<engine::GameObject> e(empty), row_handle(indicator);
    view->OnSetupFinished.AddListener([v, e, row_handle, p] {
        if (v && e)
            e->SetActive(v->HasList() && v->ItemCount() == 0);
        if (row_handle && p)
            row_handle->SetActive(p->GetPageCount() > 1);
    });
    return view;
}

// The preview of a tapped scene: its picture, name and author, the three viewing modes (the one
// in use marked), Enter and Close; and the two waits for the phone to be turned.
PreviewPopUp* ComposePreview(engine::World& world, const Geometry& g, engine::GameObject& canvas,
                             SceneSelection*& selection) {
    const Vector2 kCard = g.preview;
    screens::Modal modal = screens::ModalPanel(world, GalleryScreenNames::Preview, canvas, kCard);
    engine::GameObject* popup = modal.root;
    auto* preview = popup->AddComponent<PreviewPopUp>();
    engine::GameObject* frame =
        screens::Place(screens::Panel(world, "Preview Frame", *popup, screens::PanelLook::Raised),
                       g.pictureAt.x, g.pictureAt.y, g.picture.x, g.picture.y);
    frame->GetComponent<engine::Image>()->cornerRadius = 0;
    preview->previewThumbnail = PlacedUi(world, "Preview Thumbnail", *popup, g.pictureAt, g.picture)
                                    ->AddComponent<engine::Image>();
    preview->previewThumbnail->color = style::kScreen;
    preview->nameText = Shown(world, "Scene Name", *popup, TextRole::Title, g.nameAt, g.nameSize,
                              engine::TextAnchor::UpperLeft);
    preview->authorText = Shown(world, "Scene Author", *popup, TextRole::Body, g.authorAt,
                                {g.nameSize.x, 40}, engine::TextAnchor::UpperLeft);
    preview->authorText->color = style::kTextMuted;
    Observe(*popup, "scene-preview");

    selection = popup->AddComponent<SceneSelection>();
    // The viewing mode chosen at sign-in, unless a mode button changes it.
    selection->mode =
        ModeOfSceneLoader(engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader));
    Caption(world, "Modes Heading", *popup, GalleryCaption::ChooseHowToView, TextRole::Heading,
            {0, g.modesHeadingY}, {kCard.x - 2 * style::kPadding, 32},
            engine::TextAnchor::MiddleLeft);

    // A mode button: its name in the button's size and a line on what it does.
    struct Mode {
        std::string_view name, mode, caption, hint;
    };
    const std::vector<Mode> modes = {
        {"VR Mode Button", "VR", GalleryCaption::Headset, GalleryCaption::HeadsetHint},
        {"360 Mode Button", "360", GalleryCaption::Gyroscope, GalleryCaption::GyroscopeHint},
        {"Touch Mode Button", "touch", GalleryCaption::Touch, GalleryCaption::TouchHint}};
    const Vector2 kMode = g.mode;
    auto buttons =
        std::make_shared<std::vector<std::pair<engine::Handle<engine::GameObject>, std::string>>>();
    std::vector<engine::GameObject*> row;
    for (const Mode& mode : modes) {
        engine::GameObject* object = PlacedUi(world, mode.name, *popup, {0, 0}, kMode);
        object->AddComponent<engine::Button>();
        Caption(world, "Label", *object, mode.caption, TextRole::Button,
                {0, kMode.y / 2 - style::kSpacing - 20}, {kMode.x - 2 * style::kSpacing, 28});
        Caption(world, "Hint", *object, mode.hint, TextRole::Caption, {0, -16},
                {kMode.x - 2 * style::kSpacing, 44})
            ->color = style::kText;
        buttons->emplace_back(object, std::string(mode.mode));
        row.push_back(object);
    }
    screens::StackAcross(row, g.modeGap);
    for (engine::GameObject* object : row)
        object->GetComponent<engine::RectTransform>()->anchoredPosition.y = g.modesY;
    engine::Handle<SceneSelection> s(selection);
    // The mode the entry will use in the primary look; a button's dressing stretches captions,
    // so the looks are set on the background alone.
    auto mark = [buttons, s] {
        // The entry takes "VR" and "360" as they are and any other mode as the touch window.
        auto kind = [](const std::string& mode) {
            return mode == "VR" || mode == "360" ? mode : std::string("touch");
        };
        const std::string chosen = s ? kind(s->mode) : "";
        for (auto& [object, mode] : *buttons) {
            if (!object)
                continue;
            const bool on = kind(mode) == chosen;
            auto* image = object->GetComponent<engine::Image>();
            if (!image) {
                image = object->AddComponent<engine::Image>();
                image->cornerRadius = style::kControlRadius;
                auto* button = object->GetComponent<engine::Button>();
                button->targetGraphic = image;
                button->highlightedColor = style::kHoveredTint;
                button->pressedColor = style::kPressedTint;
                button->disabledColor = style::kDisabledTint;
            }
            image->color = on ? style::kPrimary : style::kSurfaceRaised;
        }
    };
    for (auto& [object, mode] : *buttons) {
        object->GetComponent<engine::Button>()->onClick.AddListener([s, mode = mode, mark] {
            if (s)
                s->ChangeMode(mode);
            mark();
        });
    }
    mark();

    // At the card's foot, Enter on the right.
    engine::Handle<engine::GameObject> p(popup);
    PlacedButton(world, "Close Button", *popup, ComposedCaption::Close, {g.closeX, g.footY},
                 {180, 48}, ButtonLook::Secondary)
        ->onClick.AddListener([p] { p->SetActive(false); });
    PlacedButton(world, "Enter Button", *popup, GalleryCaption::Enter, {g.enterX, g.footY},
                 {116, 48})
        ->onClick.AddListener([s] { s->EnterScene(); });

    // The waits for the phone, over the preview.
    struct Wait {
        std::string_view name, panel, heading;
        engine::Handle<engine::GameObject>& slot;
    };
    for (const Wait& wait : {Wait{"Headset Instruction", "headset-instruction",
                                  ComposedCaption::IntoTheHeadset, selection->instructionPanel},
                             Wait{"360 Instruction", "360-instruction",
                                  ComposedCaption::TurnThePhone, selection->instructionPanel360}}) {
        screens::Modal instruction = screens::ModalPanel(world, wait.name, canvas, {560, 220});
        Caption(world, "Heading", *instruction.root, wait.heading, TextRole::Title, {0, 40},
                {512, 44});
        Caption(world, "Text", *instruction.root, GalleryCaption::OpensWhenSideways, TextRole::Body,
                {0, -24}, {512, 56});
        Observe(*instruction.root, wait.panel);
        wait.slot = instruction.root;
    }
    return preview;
}

// A notice in the join panel's message area, in a colour of its own; made hidden.
engine::GameObject* Notice(engine::World& world, std::string_view name, engine::GameObject& parent,
                           std::string_view text, engine::Color colour, engine::Text** message) {
    engine::GameObject* notice = screens::Place(screens::Panel(world, name, parent), kMessageAt.x,
                                                kMessageAt.y, kMessageSize.x, kMessageSize.y);
    notice->GetComponent<engine::Image>()->color = colour;
    engine::Text* label =
        text.empty() ? Shown(world, "Text", *notice, TextRole::Body, {0, 0},
                             {kMessageSize.x - 2 * style::kPadding, kMessageSize.y - 16})
                     : Caption(world, "Text", *notice, text, TextRole::Body, {0, 0},
                               {kMessageSize.x - 2 * style::kPadding, kMessageSize.y - 16});
    label->color = style::kTextOnLight;
    if (message)
        *message = label;
    notice->SetActive(false);
    return notice;
}

// The notice of a joined classroom, shown on `joined` for eight seconds.
void ComposeJoinSuccess(engine::World& world, engine::GameObject& parent, engine::Event<>& joined) {
    engine::GameObject* notice =
        Notice(world, "Join Success", parent, GalleryCaption::Joined, style::kSuccess, nullptr);
    notice->AddComponent<ClassroomSuccessJoinPanel>();
    Observe(*notice, "join-success");
    engine::Handle<engine::GameObject> n(notice);
    joined.AddListener([n] { SetShownLater(n, true); });
}

// The join panel: its heading, the digit boxes with their caret, the keypad (Delete and Join in
// its last row), the message area; the join and leave handlers with their progress panel.
engine::GameObject* ComposeJoin(engine::World& world, engine::GameObject& parent, Vector2 at,
                                engine::GameObject& modals, BrowsingLists& lists,
                                engine::GameObject& classroomScenePanel,
                                engine::Button& leaveButton,
                                const std::function<void()>& closeScenes) {
    engine::GameObject* panel =
        screens::Place(screens::Panel(world, GalleryScreenNames::JoinPanel, parent), at.x, at.y,
                       kJoinPanel.x, kJoinPanel.y);
    const float inner = kJoinPanel.x - 2 * style::kPadding;
    Caption(world, "Heading", *panel, GalleryCaption::JoinAClassroom, TextRole::Heading, {0, 275},
            {inner, 30}, engine::TextAnchor::MiddleLeft);
    Caption(world, "Hint", *panel, GalleryCaption::TypeTheCode, TextRole::Caption, {0, 243},
            {inner, 22}, engine::TextAnchor::MiddleLeft);
    auto* keyboard = panel->AddComponent<JoinClassroomKeyboard>();
    engine::GameObject* boxes =
        PlacedUi(world, "Digit Boxes", *panel, {0, 184}, {inner, style::kDigitBoxHeight});
    for (engine::Text* digit : screens::DigitBoxes(world, *boxes, 6))
        keyboard->code.emplace_back(digit);
    engine::GameObject* keypad = PlacedUi(world, "Keypad", *panel, {0, -6},
                                          {3 * kKey.x + 2 * kKeyGap, 4 * kKey.y + 3 * kKeyGap});
    engine::Button* backspace = screens::Translated(screens::StyledButton(
        world, "Backspace Button", *keypad, GalleryCaption::Delete, ButtonLook::Secondary));
    engine::Button* join_button = screens::Translated(
        screens::StyledButton(world, "Join Button", *keypad, GalleryCaption::Join));
    keyboard->keys =
        PadKeys(world, *keypad, &backspace->GetGameObject(), &join_button->GetGameObject());
    auto* caret = panel->AddComponent<CaretHandler>();
    engine::GameObject* caret_object = Ui(world, "Caret", *panel);
    screens::Place(caret_object, 0, 0, 3, 40);
    caret->caret = caret_object;
    caret->caretSprite = caret_object->AddComponent<engine::Image>();
    caret->caretSprite->color = style::kPrimary;
    keyboard->caretHandler = caret;
    caret->UpdateCaretPosition(keyboard->code.front()->GetTransform());

    // The join's progress, over the screen.
    screens::Modal progress_modal = screens::ModalPanel(world, "Join Progress", modals, {520, 220});
    engine::GameObject* progress_panel = progress_modal.root;
    auto* progress = progress_panel->AddComponent<LoadingProgressHandler>();
    progress->taskStatusText =
        Shown(world, "Status Text", *progress_panel, TextRole::Heading, {0, 52}, {472, 36});
    engine::GameObject* bar_row = PlacedUi(world, "Bar", *progress_panel, {-30, -10}, {380, 12});
    progress->progressBar = screens::ProgressBar(world, "Progress Bar", *bar_row, 380);
    progress->progressText =
        Shown(world, "Percent Text", *progress_panel, TextRole::Body, {200, -10}, {72, 32});
    progress->progressText->SetText("0%");
    screens::Place(&screens::BusySpinner(world, "Busy", *progress_panel)->GetGameObject(), 0, -62,
                   style::kSpinnerSize, style::kSpinnerSize);
    Observe(*progress_panel, "join-progress");

    auto* join = panel->AddComponent<JoinClassroomHandler>();
    join->loadingProgress = progress;
    join->joinClassroomKeyboard = keyboard;
    engine::Handle<BrowsingLists> l(&lists);
    join->onSuccessJoinClassroom.AddListener([l] { l->RefreshClassroomList(); });
    ComposeJoinSuccess(world, *panel, join->onSuccessJoinClassroom);
    engine::Handle<JoinClassroomHandler> j(join);
    engine::Handle<JoinClassroomKeyboard> k(keyboard);
    join_button->onClick.AddListener([j] { j->LoadNewClassroom(); });
    backspace->onClick.AddListener([k] { k->Backspace(); });

    auto* leave = classroomScenePanel.AddComponent<ExitClassroomHandler>();
    leave->loadingProgress = progress;
    leave->onSuccessExitClassroom.AddListener([l, closeScenes] {
        closeScenes();
        l->RefreshClassroomList();
    });
    engine::Handle<ExitClassroomHandler> e(leave);
    leaveButton.onClick.AddListener([e] { e->ExitClassroom(); });
    return panel;
}

// The shared scene's card: one tile, or the message that no scene was shared.
void ComposeSharedCard(engine::World& world, const Geometry& geometry, engine::GameObject& page) {
    const Vector2 size = geometry.card, strip = geometry.Strip();
    engine::GameObject* card =
        screens::Place(screens::Panel(world, "Shared Panel", page), 0, 0, size.x, size.y);
    CardHeading(world, *card, GalleryCaption::SharedScene, -size.x / 2 + style::kPadding, 360,
                geometry.HeadingY());
    auto* shared = card->AddComponent<SharedContentLoader>();
    shared->MasterColumn = PlacedUi(world, "Shared Columns", *card, {0, 0}, strip);
    engine::GameObject* empty = PlacedUi(world, "Shared Empty", *card, {0, 0}, {strip.x - 40, 60});
    engine::Text* text = Caption(world, "Text", *empty, GalleryCaption::NoSharedScene,
                                 TextRole::Body, {0, 0}, {strip.x - 40, 60});
    text->color = style::kTextMuted;
    shared->DefaultEmptyContent = empty;
    shared->DebugText = Shown(world, "Debug Text", *card, TextRole::Caption,
                              {0, geometry.IndicatorY()}, {strip.x - 40, 24});
}

// Where the gallery layout's parts go: `root` carries its loaders; the tab row, the tabs' pages
// and the join panel go under their parents at their places, the modals and the preview under
// `modals`. In the window all parents are the layout's canvas; in the headset view they are
// canvases around the student.
struct Slot {
    engine::GameObject* parent = nullptr;
    Vector2 at;
};
struct GalleryPlaces {
    engine::GameObject* root = nullptr;
    Slot tabs, pages, join;
    engine::GameObject* modals = nullptr;
};

// The refusal of a code, over the screen, with the server's message.
void ComposeInvalidCodeNotice(engine::World& world, engine::GameObject& modals,
                              ErrorReceiver& receiver, bool inUse) {
    screens::Modal modal = screens::ModalPanel(world, "Invalid Code Notice", modals, {560, 240});
    auto* invalid_code = modal.root->AddComponent<InvalidCodeError>();
    invalid_code->richText = Shown(world, "Text", *modal.root, TextRole::Body, {0, 34}, {512, 100});
    Observe(*modal.root, "invalid-code", invalid_code->richText.Get());
    PlacedButton(world, "OK Button", *modal.root, GalleryCaption::Ok, {0, -72}, {200, 48})
        ->onClick.AddListener([invalid_code = engine::Handle<InvalidCodeError>(invalid_code)] {
            invalid_code->GetGameObject().SetActive(false);
        });
    if (inUse)
        receiver._observers.emplace_back(invalid_code);
}

// The gallery layout on `canvas`. Its loaders feed `lists`, and its error observers `receiver`,
// only when it is the layout in use. Returns its swipe tutorial player.
SwipeInstruction* ComposeGalleryLayout(engine::World& world, const GalleryPlaces& places,
                                       const Geometry& geometry, BrowsingLists& lists,
                                       ErrorReceiver& receiver, bool inUse) {
    engine::GameObject& canvas = *places.root;
    const Vector2 card_size = geometry.card;
    const float heading_y = geometry.HeadingY();
    // The tabs' pages, each in the card's place, then the modals over everything.
    engine::GameObject* tabs = PlacedUi(world, "Tabs", *places.tabs.parent, places.tabs.at,
                                        {card_size.x, style::kTabHeight});
    engine::GameObject* pages =
        PlacedUi(world, "Tab Pages", *places.pages.parent, places.pages.at, card_size);
    auto tab_page = [&](std::string_view name) {
        return PlacedUi(world, name, *pages, {0, 0}, card_size);
    };
    engine::GameObject* classroom_page = tab_page("Classrooms Page");
    engine::GameObject* demo_page = tab_page("Demo Scenes Page");
    engine::GameObject* own_page = tab_page("My Scenes Page");
    engine::GameObject* shared_page = tab_page("Shared Scene Page");
    // The join panel's place comes before the modals', which are drawn over it.
    engine::GameObject* join_column =
        PlacedUi(world, "Join Column", *places.join.parent, {0, 0}, {1280, 720});
    engine::GameObject* modals = PlacedUi(world, "Modals", *places.modals, {0, 0}, {1280, 720});

    GridCard classrooms_card, scenes_card, own_card, demo_card;
    auto* classrooms = ComposeGridCard<GalleryClassroomView>(
        world, geometry, *classroom_page, GalleryScreenNames::ClassroomPanel,
        GalleryCaption::Classrooms, GalleryCaption::NoClassroomsYet, *modals, classrooms_card);
    // A classroom's scenes open over the classrooms, with Back before the classroom's name and
    // Leave Classroom at the row's end.
    constexpr float kBackWidth = 100, kLeaveWidth = 190;
    auto* classroom_scenes = ComposeGridCard<GalleryClassroomSceneView>(
        world, geometry, *classroom_page, GalleryScreenNames::ClassroomScenePanel, "",
        GalleryCaption::NoScenesInClassroom, *modals, scenes_card, kBackWidth + style::kSpacing,
        kLeaveWidth + style::kSpacing);
    auto* own_scenes = ComposeGridCard<GallerySceneView>(
        world, geometry, *own_page, GalleryScreenNames::OwnScenePanel, GalleryCaption::MyScenes,
        GalleryCaption::NoOwnScenes, *modals, own_card);
    auto* demo_scenes = ComposeGridCard<GalleryDemoSceneView>(
        world, geometry, *demo_page, GalleryScreenNames::DemoScenePanel, GalleryCaption::DemoScenes,
        GalleryCaption::NoDemoScenes, *modals, demo_card);
    ComposeSharedCard(world, geometry, *shared_page);

    engine::GameObject& scene_panel = classroom_scenes->GetGameObject();
    Observe(scene_panel, "classroom-scenes");
    engine::Button* leave =
        PlacedButton(world, "Leave Classroom Button", scene_panel, GalleryCaption::LeaveClassroom,
                     {card_size.x / 2 - style::kPadding - kLeaveWidth / 2, heading_y},
                     {kLeaveWidth, 44}, ButtonLook::Danger);

    auto* classroom_loader = canvas.AddComponent<GalleryClassroomController>();
    classroom_loader->view = classrooms;
    classroom_loader->placeholder = classrooms_card.busy;
    auto* classroom_scene_loader = canvas.AddComponent<GalleryClassroomSceneController>();
    classroom_scene_loader->view = classroom_scenes;
    classroom_scene_loader->galleryClassroomView = classrooms;
    classroom_scene_loader->classroomNameText = scenes_card.heading;
    classroom_scene_loader->placeholder = scenes_card.busy;
    // The classrooms' card gives way while a classroom's scenes are open over it (switched off,
    // its thumbnails would stop loading).
    engine::Handle<engine::GameObject> sp(&scene_panel), classrooms_handle(classrooms_card.card);
    classrooms->OnClassroomClicked.AddListener(
        [sp, classrooms_handle](const std::string&, const std::string&) {
            sp->SetActive(true);
            if (classrooms_handle)
                screens::ShowSeeThrough(*classrooms_handle, false);
        });
    auto close_scenes = [sp, classrooms_handle] {
        if (sp)
            sp->SetActive(false);
        if (classrooms_handle)
            screens::ShowSeeThrough(*classrooms_handle, true);
    };
    engine::Handle<GalleryClassroomSceneView> sv(classroom_scenes);
    const float card_left = -card_size.x / 2 + style::kPadding;
    PlacedButton(world, "Back Button", scene_panel, ComposedCaption::Back,
                 {card_left + kBackWidth / 2, heading_y}, {kBackWidth, 44}, ButtonLook::Secondary)
        ->onClick.AddListener([sv, close_scenes] {
            sv->ClosePanel();
            close_scenes();
        });
    auto* own_loader = canvas.AddComponent<GallerySceneController>();
    own_loader->view = own_scenes;
    own_loader->placeholder = own_card.busy;
    auto* demo_loader = canvas.AddComponent<GalleryDemoSceneController>();
    demo_loader->view = demo_scenes;
    demo_loader->placeholder = demo_card.busy;
    if (inUse) {
        lists.classrooms = classroom_loader;
        lists.ownScenes = own_loader;
        lists.demoScenes = demo_loader;
    }

    // The shared scene's tab comes first when the viewer was opened with a link.
    const std::size_t first_tab = PendingSharedLink::Waiting(world) ? 3 : 0;
    screens::Tabs(world, *tabs,
                  {{"Classrooms Tab", std::string(GalleryCaption::Classrooms), classroom_page},
                   {"Demo Scenes Tab", std::string(GalleryCaption::DemoScenes), demo_page},
                   {"My Scenes Tab", std::string(GalleryCaption::MyScenes), own_page},
                   {"Shared Scene Tab", std::string(GalleryCaption::SharedScene), shared_page}},
                  {(card_size.x - 3 * style::kSpacing) / 4, style::kTabHeight}, first_tab);

    engine::GameObject* join_panel = ComposeJoin(world, *join_column, places.join.at, *modals,
                                                 lists, scene_panel, *leave, close_scenes);
    scene_panel.SetActive(false);
    // The swipe hint shares the join panel's message area; a notice there covers it.
    engine::GameObject* hint = PlacedUi(world, "Swipe Hint", *join_panel, kMessageAt, kMessageSize);
    hint->GetTransform().SetAsFirstSibling();
    auto* swipe = hint->AddComponent<SwipeInstruction>();
    engine::GameObject* animation =
        screens::Place(screens::Panel(world, "Swipe Animation", *hint, screens::PanelLook::Raised),
                       0, 0, kMessageSize.x, kMessageSize.y);
    Caption(world, "Text", *animation, GalleryCaption::SwipeHint, TextRole::Body, {0, 0},
            {kMessageSize.x - 2 * style::kPadding, kMessageSize.y - 16});
    swipe->swipeAnimation = animation;

    SceneSelection* selection = nullptr;
    // Last, over everything: its buttons are "Gallery Canvas/Scene Preview/Enter Button" ...
    PreviewPopUp* preview = ComposePreview(world, geometry, *places.modals, selection);
    for (GallerySceneViewBase* view :
         std::initializer_list<GallerySceneViewBase*>{classroom_scenes, own_scenes, demo_scenes})
        view->previewPopup = preview;
    ComposeInvalidCodeNotice(world, *modals, receiver, inUse);
    return swipe;
}

// --- the list layout

// A paged list in a column card: the view (with its container switch), its page controller
// and arrows, its empty message.
ListView* ComposePagedList(engine::World& world, engine::GameObject& panel, std::string_view name,
                           PageController*& pages) {
    engine::GameObject* object = PlacedUi(world, name, panel, kListAt, kListArea);
    auto* view = object->AddComponent<ListView>();
    auto* containers = object->AddComponent<ContainerParent>();
    view->contentPerContainer = 4;
    view->containerTemplate = std::string(kListContainerTemplate);
    view->containerParent = containers;
    pages = object->AddComponent<PageController>();
    view->pageController = pages;
    engine::Handle<PageController> p(pages);
    engine::Button* prev = PlacedButton(world, "Prev Page Button", panel, GalleryCaption::Previous,
                                        {-96, kListArrowsY}, {168, 48}, ButtonLook::Secondary);
    prev->onClick.AddListener([p] { p->AddPage(-1); });
    engine::Button* next = PlacedButton(world, "Next Page Button", panel, ComposedCaption::Next,
                                        {96, kListArrowsY}, {168, 48}, ButtonLook::Secondary);
    next->onClick.AddListener([p] { p->AddPage(1); });
    pages->observers = {containers, next->GetGameObject().AddComponent<NextPageArrow>(),
                        prev->GetGameObject().AddComponent<PrevPageArrow>()};
    engine::GameObject* empty = PlacedUi(world, "Empty", panel, kListAt, {kListArea.x, 80});
    Caption(world, "Text", *empty, "Nothing to show here yet", TextRole::Body, {0, 0},
            {kListArea.x, 80})
        ->color = style::kTextMuted;
    empty->SetActive(false);
    view->emptyContent = empty;
    return view;
}

// A list column's card with its heading and busy mark.
engine::GameObject* ListColumn(engine::World& world, engine::GameObject& canvas,
                               std::string_view name, Vector2 at, std::string_view heading,
                               engine::GameObject** busy, float heading_left = 0) {
    engine::GameObject* column = screens::Place(screens::Panel(world, name, canvas), at.x, at.y,
                                                kListColumnSize.x, kListColumnSize.y);
    const float left = -kListColumnSize.x / 2 + style::kPadding + heading_left;
    const float width = kListColumnSize.x - 2 * style::kPadding - heading_left -
                        style::kSpinnerSize - style::kSpacing;
    if (!heading.empty())
        Caption(world, "Heading", *column, heading, TextRole::Heading, {left + width / 2, 275},
                {width, 30}, engine::TextAnchor::MiddleLeft);
    if (busy) {
        *busy = &screens::BusySpinner(world, std::string(name) + " Busy", *column,
                                      style::kSpinnerSize, false)
                     ->GetGameObject();
        screens::Place(*busy, kListColumnSize.x / 2 - style::kPadding - style::kSpinnerSize / 2,
                       275, style::kSpinnerSize, style::kSpinnerSize);
    }
    return column;
}

// A list-layout scene panel: its paged view, the observer controller that feeds it (added to
// `canvas`) and the panel itself, which locks its items while one is still loading.
template <class Panel, class Controller>
Panel* ComposeScenePanel(engine::World& world, engine::GameObject& canvas,
                         engine::GameObject& panelObject, std::string_view viewName,
                         engine::GameObject* busy, Controller*& controller) {
    PageController* pages = nullptr;
    ListView* view = ComposePagedList(world, panelObject, viewName, pages);
    controller = canvas.AddComponent<Controller>();
    controller->observerParent = &panelObject;
    controller->emptyContent = view->emptyContent;
    controller->orbittingCircleBar = busy;
    auto* panel = panelObject.AddComponent<Panel>();
    panel->scenesView = view;
    panel->scenePageController = pages;
    panel->sceneItemDisabler = view->GetGameObject().AddComponent<SceneItemDisabler>();
    return panel;
}

// A question or notice over the screen: its message and its buttons in a row.
engine::GameObject* ListModal(engine::World& world, engine::GameObject& canvas,
                              std::string_view name, engine::Text** message,
                              std::string_view text = "") {
    screens::Modal modal = screens::ModalPanel(world, name, canvas, {600, 240});
    engine::Text* label =
        text.empty()
            ? Shown(world, "Text", *modal.root, TextRole::Body, {0, 34}, {552, 100})
            : Caption(world, "Text", *modal.root, text, TextRole::Body, {0, 34}, {552, 100});
    if (message)
        *message = label;
    return modal.root;
}

// Where the list layout's columns go, like the gallery layout's parts: the keypad, the
// classrooms (and a classroom's scenes in their place) and the own scenes under their parents at
// their places, the questions and refusals under `modals`, the loaders on `root`.
struct ListPlaces {
    engine::GameObject* root = nullptr;
    Slot pad, classrooms, own;
    engine::GameObject* modals = nullptr;
};

// The list layout; its lists feed `lists`, and its error observers `receiver`, only when it is
// the layout in use.
void ComposeListLayout(engine::World& world, const ListPlaces& places, BrowsingLists& lists,
                       ErrorReceiver& receiver, bool inUse) {
    engine::GameObject& canvas = *places.root;
    auto* controller = canvas.AddComponent<ClassroomCollectionController>();
    if (inUse)
        lists.classroomList = controller;

    // The keypad: the typed code in its box, the keys, Delete and Join, the message area.
    engine::GameObject* pad_column =
        screens::Place(screens::Panel(world, "Code Column", *places.pad.parent), places.pad.at.x,
                       places.pad.at.y, kPadColumnSize.x, kPadColumnSize.y);
    const float pad_inner = kPadColumnSize.x - 2 * style::kPadding;
    Caption(world, "Heading", *pad_column, GalleryCaption::JoinAClassroom, TextRole::Heading,
            {0, 275}, {pad_inner, 30}, engine::TextAnchor::MiddleLeft);
    Caption(world, "Hint", *pad_column, GalleryCaption::TypeTheCode, TextRole::Caption, {0, 243},
            {pad_inner, 22}, engine::TextAnchor::MiddleLeft);
    engine::GameObject* keypad =
        PlacedUi(world, "Code Keyboard", *pad_column, {0, 40}, {pad_inner, 352});
    engine::GameObject* code_box =
        screens::Place(screens::Panel(world, "Code Box", *keypad, screens::PanelLook::Raised), 0,
                       144, pad_inner, style::kDigitBoxHeight);
    auto* code = keypad->AddComponent<CodeController>();
    code->codeUI =
        PlacedUi(world, "Code Text", *code_box, {0, 0}, {pad_inner - 100, style::kDigitBoxHeight})
            ->AddComponent<CodeUI>();
    code->codeUI->text = screens::DressText(
        *code->codeUI->GetGameObject().AddComponent<engine::Text>(), TextRole::Title);
    engine::GameObject* keys =
        PlacedUi(world, "Keys", *keypad, {0, -44}, {3 * 112 + 2 * kKeyGap, 4 * 56 + 3 * kKeyGap});
    engine::Button* delete_button = screens::Translated(screens::StyledButton(
        world, "Delete Button", *keys, GalleryCaption::Delete, ButtonLook::Secondary));
    engine::Button* join_button = screens::Translated(
        screens::StyledButton(world, "Join Button", *keys, GalleryCaption::Join));
    engine::Handle<CodeController> c(code);
    for (const auto& key : PadKeys(world, *keys, &delete_button->GetGameObject(),
                                   &join_button->GetGameObject(), {112, 56})) {
        const int digit = std::stoi(key->GetGameObject().Name());
        key->OnKeyClicked.AddListener(
            [c, digit](const std::string&) { c->InsertCharacterToCode(digit); });
    }
    delete_button->onClick.AddListener([c] { c->DeleteCharacterFromCode(); });
    engine::Handle<ClassroomCollectionController> cc(controller);
    join_button->onClick.AddListener([cc] { cc->LoadNewClassroomFromCodeController(); });
    controller->codeController = code;
    controller->codeKeyboard = keypad;
    controller->orbittingCircleBarNewClassroom =
        &screens::BusySpinner(world, "Code Busy", *code_box, style::kSpinnerSize, false)
             ->GetGameObject();
    screens::Place(controller->orbittingCircleBarNewClassroom.Get(),
                   pad_inner / 2 - style::kSpacing - style::kSpinnerSize / 2, 0,
                   style::kSpinnerSize, style::kSpinnerSize);

    // The classrooms in the middle column.
    engine::GameObject* classroom_busy = nullptr;
    engine::GameObject* classroom_panel =
        ListColumn(world, *places.classrooms.parent, GalleryScreenNames::ClassroomListPanel,
                   places.classrooms.at, GalleryCaption::Classrooms, &classroom_busy);
    PageController* classroom_pages = nullptr;
    ListView* classrooms_view =
        ComposePagedList(world, *classroom_panel, "Classrooms View", classroom_pages);
    classrooms_view->listKind = "classrooms";
    controller->classroomListView = classrooms_view;
    controller->classroomPageController = classroom_pages;
    controller->emptyContent = classrooms_view->emptyContent;
    controller->orbittingCircleBar = classroom_busy;

    // A classroom's scenes open in the classrooms' place.
    engine::GameObject* scene_busy = nullptr;
    constexpr float kBackWidth = 100;
    engine::GameObject* scene_panel =
        ListColumn(world, *places.classrooms.parent, GalleryScreenNames::ClassroomSceneListPanel,
                   places.classrooms.at, "", &scene_busy);
    Observe(*scene_panel, "classroom-scenes");
    ClassroomSceneCollectionController* scene_controller = nullptr;
    auto* scenes = ComposeScenePanel<ClassroomSceneCollectionPanel>(
        world, canvas, *scene_panel, "Scenes View", scene_busy, scene_controller);
    ListView* scenes_view = scenes->scenesView.Get();
    scenes_view->listKind = "classroom-scenes";

    // The user's own scenes on the right, each item with the author's picture.
    engine::GameObject* own_busy = nullptr;
    engine::GameObject* own_panel =
        ListColumn(world, *places.own.parent, GalleryScreenNames::OwnSceneListPanel, places.own.at,
                   GalleryCaption::MyScenes, &own_busy);
    SceneCollectionController* own_controller = nullptr;
    auto* own = ComposeScenePanel<SceneCollectionPanel>(
        world, canvas, *own_panel, "Own Scenes View", own_busy, own_controller);
    own->scenesView->listKind = "own-scenes";
    if (inUse)
        lists.sceneList = own_controller;

    // Notices in the keypad's message area, questions and refusals over the screen.
    engine::GameObject* still_loading =
        Notice(world, "Scene Still Loading", *pad_column, GalleryCaption::SceneStillLoading,
               style::kWarning, nullptr);
    Observe(*still_loading, "scene-still-loading");
    scenes->sceneStillLoadingPanel = still_loading;
    own->sceneStillLoadingPanel = still_loading;
    engine::Text* left_text = nullptr;
    engine::GameObject* left_notice =
        Notice(world, "Left Classroom Notice", *pad_column, "", style::kSurfaceRaised, &left_text);
    left_text->color = style::kText;
    ComposeJoinSuccess(world, *pad_column, controller->onSuccessJoinClassroom);
    engine::GameObject* offline =
        Notice(world, "Offline Notice", *pad_column, GalleryCaption::JoinNeedsConnection,
               style::kWarning, nullptr);
    Observe(*offline, "offline-notice");
    controller->offlineNotification = offline;

    engine::Text* question_text = nullptr;
    engine::GameObject* question =
        ListModal(world, *places.modals, "Confirmation Panel", &question_text);
    auto* confirmation = question->AddComponent<ConfirmationPanel>();
    confirmation->richText = question_text;
    confirmation->yesButton =
        PlacedButton(world, "Yes Button", *question, GalleryCaption::Yes, {110, -72}, {180, 48});
    confirmation->noButton = PlacedButton(world, "No Button", *question, GalleryCaption::No,
                                          {-110, -72}, {180, 48}, ButtonLook::Secondary);
    Observe(*question, "confirmation", question_text);
    controller->confirmationPanel = confirmation;
    engine::Handle<engine::GameObject> q(question);
    controller->onClassroomJoinCancelled.AddListener([q] { SetShownLater(q, false); });

    engine::Text* refused_text = nullptr;
    engine::GameObject* refused = ListModal(world, *places.modals, "Join Refused", &refused_text);
    controller->richText = refused_text;
    Observe(*refused, "join-refused", refused_text);
    engine::Handle<engine::GameObject> r(refused);
    controller->onJoinClassroomFailed.AddListener([r] { SetShownLater(r, true); });
    PlacedButton(world, "OK Button", *refused, GalleryCaption::Ok, {0, -72}, {200, 48})
        ->onClick.AddListener([r] { SetShownLater(r, false); });

    engine::Text* invalid_text = nullptr;
    engine::GameObject* invalid =
        ListModal(world, *places.modals, "Invalid Code Panel", &invalid_text);
    auto* invalid_code = canvas.AddComponent<InvalidClassroomCodeError>();
    invalid_code->errorPanel = invalid;
    invalid_code->body = invalid_text;
    Observe(*invalid, "invalid-code", invalid_text);
    engine::Handle<engine::GameObject> iv(invalid);
    PlacedButton(world, "OK Button", *invalid, GalleryCaption::Ok, {0, -72}, {200, 48})
        ->onClick.AddListener([iv] { SetShownLater(iv, false); });
    if (inUse)
        receiver._observers.emplace_back(invalid_code);

    auto* classrooms = classroom_panel->AddComponent<ClassroomCollectionPanel>();
    classrooms->classroomsView = classrooms_view;
    classrooms->scenePageController = classroom_pages;
    classrooms->classroomSceneController = scene_controller;
    classrooms->classroomScenePanelParent = scene_panel;
    classrooms->classroomPanelParent = classroom_panel;
    classrooms->exitClassroomText = left_text;
    controller->views = {classrooms};

    engine::Handle<engine::GameObject> cp(classroom_panel), sp(scene_panel);
    engine::Handle<ListView> sv(scenes_view);
    scenes->backToClassroomEvent.AddListener([cp, sp, sv] {
        sv->ClearContainers();
        sp->SetActive(false);
        cp->SetActive(true);
    });
    engine::Handle<ClassroomSceneCollectionPanel> s(scenes);
    const float scene_left = -kListColumnSize.x / 2 + style::kPadding;
    PlacedButton(world, "Back Button", *scene_panel, ComposedCaption::Back,
                 {scene_left + kBackWidth / 2, 275}, {kBackWidth, 44}, ButtonLook::Secondary)
        ->onClick.AddListener([s] { s->BackToClassroom(); });
    constexpr float kLeaveWidth = 190;
    PlacedButton(world, "Leave Classroom Button", *scene_panel, GalleryCaption::LeaveClassroom,
                 {scene_left + kBackWidth + style::kSpacing + kLeaveWidth / 2, 275},
                 {kLeaveWidth, 44}, ButtonLook::Danger)
        ->onClick.AddListener([cc] { cc->ExitClassroom(); });
    engine::Handle<ClassroomCollectionPanel> cl(classrooms);
    engine::Handle<BrowsingLists> l(&lists);
    engine::Handle<engine::GameObject> left_handle(left_notice);
    controller->OnClassroomDeleted.AddListener([s, cl, l, left_handle] {
        s->BackToClassroom();
        SetShownLater(left_handle, true);
        cl->exitClassroomText->GetGameObject().SetActive(true);
        cl->UpdateExitClassroomText();
        l->RefreshClassroomList();
    });
    scene_panel->SetActive(false);
}

// A gallery page (spanning its card's strip, laying its tiles out in rows) and its tile (the
// thumbnail above the name and the author) of one geometry.
void RegisterPageTemplates(engine::World& world, const Geometry& geometry) {
    world.RegisterTemplate(std::string(geometry.pageTemplate), [geometry](engine::World& w) {
        engine::GameObject* page = w.CreateGameObject("Page");
        page->AddComponent<engine::RectTransform>()->sizeDelta = geometry.Strip();
        auto* grid = page->AddComponent<GridLayoutGroup>();
        grid->columns = 3;
        grid->cellSize = geometry.tile;
        grid->spacing = Geometry::kTileGap;
        return page;
    });
    world.RegisterTemplate(std::string(geometry.itemTemplate), [geometry](engine::World& w) {
        constexpr float kInset = 8;
        const Vector2 tile = geometry.tile;
        const float inner = tile.x - 2 * kInset;
        const float picture_height = std::round(inner * 9 / 16);
        engine::GameObject* item = w.CreateGameObject("Item");
        item->AddComponent<engine::RectTransform>()->sizeDelta = tile;
        item->AddComponent<engine::Button>();
        screens::DressButton(*item, ButtonLook::Secondary);
        engine::GameObject* mask = screens::UiObject(w, "Thumbnail Mask", *item);
        screens::Dock(mask, {0.5f, 1}, {0, -kInset}, {inner, picture_height});
        mask->AddComponent<engine::Image>()->color = style::kScreen;
        engine::GameObject* thumbnail = screens::UiObject(w, "Thumbnail", *mask);
        screens::Place(thumbnail, 0, 0, inner, picture_height);
        thumbnail->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
        const float text_height = tile.y - picture_height - 3 * kInset;
        engine::GameObject* texts = screens::UiObject(w, "Text Background", *item);
        screens::Dock(texts, {0.5f, 0}, {0, kInset}, {inner, text_height});
        engine::Text* name = screens::StyledText(w, "Name", *texts, "", TextRole::Body,
                                                 engine::TextAnchor::UpperLeft);
        screens::Dock(&name->GetGameObject(), {0.5f, 1}, {0, 0}, {inner, text_height - 20});
        engine::Text* author = screens::StyledText(w, "Author", *texts, "", TextRole::Caption,
                                                   engine::TextAnchor::LowerLeft);
        screens::Dock(&author->GetGameObject(), {0.5f, 0}, {0, 0}, {inner, 20});
        return item;
    });
}

// What the gallery screen holds once, whichever layout it shows: the application shell (the app
// button quits), the diagnostics and the language manager.
void ComposeBrowsingShell(engine::World& world) {
    ComposeAppShell(world, NativeBackButton::Action::EXIT_APPLICATION);
    ComposeDiagnostics(world);
    world.CreateGameObject("Localization")
        ->AddComponent<TextLocalizationManager>()
        ->PopulateTextComponent(SharedTranslationTables());
}

// In the headset view the gallery stands around the student at reading distance, each part on
// a world-space canvas of its own narrow enough to read whole in one eye: the tabs and their
// cards (or the classrooms) straight ahead under the profile, the join panel (or the keypad)
// under the title to the left, the own scenes of the list layout to the right, the modal panels
// ahead and a little nearer, the canvases beside them shaded while one is shown.
constexpr float kEyeHeight = 1.6f;
constexpr float kSideHeading = 56;  // degrees: a side canvas clear of the middle one in one eye
constexpr float kNearer = 0.005f;   // metres between canvases drawn one over another

engine::GameObject* HeadsetCanvas(engine::World& world, std::string_view name,
                                  engine::GameObject* parent, Vector2 size, float heading,
                                  float nearer = 0) {
    engine::GameObject* canvas = screens::WorldCanvas(world, name, parent, size);
    const engine::Quaternion turn = engine::math::Euler({0, heading, 0});
    canvas->GetTransform().SetRotation(turn);
    canvas->GetTransform().SetPosition(engine::Vector3(0, kEyeHeight, 0) +
                                       turn *
                                           engine::Vector3(0, 0, style::kReadingDistance - nearer));
    return canvas;
}

// The header's bands in the headset view: the title over the left canvas, the profile and the
// account buttons over the middle one.
GalleryHeader MakeHeadsetHeader(engine::World& world) {
    GalleryHeader header;
    constexpr float kBandY = 360 - kGalleryHeaderHeight / 2 - 4;
    engine::GameObject* middle = HeadsetCanvas(world, GallerySessionNames::Canvas, nullptr,
                                               {kHeadsetGeometry.card.x, 720}, 0);
    header.profileBand = screens::Place(screens::Panel(world, GallerySessionNames::Header, *middle),
                                        0, kBandY, kHeadsetGeometry.card.x, kGalleryHeaderHeight);
    engine::GameObject* left = HeadsetCanvas(world, "Gallery Session Title Canvas", nullptr,
                                             {kJoinPanel.x, 720}, -kSideHeading);
    header.titleBand = screens::Place(screens::Panel(world, "Title Band", *left), 0, kBandY,
                                      kJoinPanel.x, kGalleryHeaderHeight);
    return header;
}

struct LayoutRoots {
    GalleryPlaces gallery;
    ListPlaces list;
};

// Each layout gets a root canvas of its own, so that the manager can show or hide a whole layout
// by switching a single object.
engine::GameObject* LayoutCanvas(engine::World& world, std::string_view name) {
    engine::GameObject* canvas = world.CreateGameObject(std::string(name));
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    return canvas;
}

// In the window each layout is one overlay laid out for 1280 x 720 under the header band.
LayoutRoots MakeWindowRoots(engine::World& world) {
    engine::GameObject* gallery = LayoutCanvas(world, GalleryScreenNames::GalleryCanvas);
    engine::GameObject* list = LayoutCanvas(world, GalleryScreenNames::ListCanvas);
    return {
        {gallery, {gallery, {226, 248}}, {gallery, {226, -68}}, {gallery, {-408, -38}}, gallery},
        {list, {list, {-428, -38}}, {list, {-8, -38}}, {list, {420, -38}}, list}};
}

LayoutRoots MakeHeadsetRoots(engine::World& world) {
    // Below the header band: the tabs, then the card.
    constexpr float kTabsY =
        360 - 8 - kGalleryHeaderHeight - style::kSpacing - style::kTabHeight / 2;
    const float cards_y =
        kTabsY - style::kTabHeight / 2 - style::kSpacing - kHeadsetGeometry.card.y / 2;
    constexpr float kColumnY = 360 - 8 - kGalleryHeaderHeight - style::kSpacing - 620.0f / 2;
    LayoutRoots roots;
    engine::GameObject* gallery =
        world.CreateGameObject(std::string(GalleryScreenNames::GalleryCanvas));
    engine::GameObject* middle =
        HeadsetCanvas(world, "Gallery Middle", gallery, {kHeadsetGeometry.card.x, 720}, 0);
    engine::GameObject* left =
        HeadsetCanvas(world, "Gallery Left", gallery, {kJoinPanel.x, 720}, -kSideHeading);
    engine::GameObject* modals =
        HeadsetCanvas(world, "Gallery Modals", gallery, {1280, 720}, 0, 2 * kNearer);
    modals->AddComponent<BesideModalsShade>()->beside = {left};
    roots.gallery = {
        gallery, {middle, {0, kTabsY}}, {middle, {0, cards_y}}, {left, {0, kColumnY}}, modals};
    engine::GameObject* list = world.CreateGameObject(std::string(GalleryScreenNames::ListCanvas));
    engine::GameObject* list_middle =
        HeadsetCanvas(world, "List Middle", list, {kHeadsetGeometry.card.x, 720}, 0);
    engine::GameObject* list_left =
        HeadsetCanvas(world, "List Left", list, {kJoinPanel.x, 720}, -kSideHeading);
    engine::GameObject* list_right =
        HeadsetCanvas(world, "List Right", list, {kListColumnSize.x, 720}, kSideHeading);
    engine::GameObject* list_modals =
        HeadsetCanvas(world, "List Modals", list, {1280, 720}, 0, 2 * kNearer);
    list_modals->AddComponent<BesideModalsShade>()->beside = {list_left, list_right};
    roots.list = {list,
                  {list_left, {0, kColumnY}},
                  {list_middle, {0, kColumnY}},
                  {list_right, {0, kColumnY}},
                  list_modals};
    return roots;
}

// The head the headset turns, and the screen's remaining overlays (the session's panels, the
// notifications) standing before it, nearer than the layouts. The diagnostics stay on the view.
void StandBeforeTheHead(engine::World& world) {
    engine::GameObject* head = world.CreateGameObject("Main Camera");
    head->SetTag(engine::Camera::kMainCameraTag);
    head->AddComponent<engine::Camera>();
    head->GetTransform().SetPosition({0, kEyeHeight, 0});
    float nearer = 4 * kNearer;
    for (engine::Canvas* canvas : world.FindObjectsOfType<engine::Canvas>(true)) {
        engine::GameObject& object = canvas->GetGameObject();
        if (canvas->renderMode == engine::Canvas::RenderMode::WorldSpace ||
            object.GetTransform().Parent() || object.Name() == ScreenPartNames::Diagnostics)
            continue;
        screens::StandBeforeTheEye(object, kEyeHeight, nearer);
        nearer += kNearer;
    }
}

}  // namespace gallery_parts
}  // namespace

void RegisterGalleryTemplates(engine::World& world) {
    using namespace gallery_parts;
    // The list layout's item fills its cell; the container is the area its cells divide.
    world.RegisterTemplate(std::string(kListItemTemplate), [](engine::World& w) {
        return SceneItem(w, "Item", {kListArea.x / 2, kListArea.y / 2});
    });
    world.RegisterTemplate(std::string(kListContainerTemplate), [](engine::World& w) {
        engine::GameObject* container = w.CreateGameObject("Container");
        container->AddComponent<engine::RectTransform>()->sizeDelta = kListArea;
        auto* divider = container->AddComponent<RectangleDivider>();
        divider->maxRow = 2;
        divider->maxColumn = 2;
        divider->initialSizeDelta = kListArea;
        divider->cellTemplatePath = std::string(kListItemTemplate);
        divider->contentParent = container;
        return container;
    });
    for (const Geometry& geometry : {kWindowGeometry, kHeadsetGeometry})
        RegisterPageTemplates(world, geometry);
    world.RegisterTemplate(std::string(ContentLoader::kColumnTemplate), [](engine::World& w) {
        engine::GameObject* column = w.CreateGameObject("ItemsColumn-Empty");
        column->AddComponent<engine::RectTransform>()->sizeDelta = kHeadsetGeometry.Strip();
        return column;
    });
    world.RegisterTemplate(std::string(ContentLoader::kItemTemplate), [](engine::World& w) {
        return SceneItem(w, "Item-Empty", {360, 300});
    });
}

void ComposeGalleryScreen(engine::World& world) {
    using namespace gallery_parts;
    // First, so that it hides the layout not in use before that layout's components wake.
    auto* manager = world.CreateGameObject(std::string(GalleryScreenNames::Manager))
                        ->AddComponent<GalleryManager>();
    ComposeBrowsingShell(world);
    // One receiver for the screen: the observers of the layout in use and the session's.
    ErrorReceiver* receiver = ComposeErrorReceiver(world);
    const bool list_layout = GalleryManager::ShowsListLayout();
    const bool headset = engine::VrDevice::Stereo();
    // The header under the layouts, whose panels and modals are drawn over it.
    GalleryHeader header = headset ? MakeHeadsetHeader(world) : MakeGalleryHeader(world);
    LayoutRoots roots = headset ? MakeHeadsetRoots(world) : MakeWindowRoots(world);
    // The lists the session loads and refreshes live on the layout in use (its middle panel).
    auto* lists =
        (list_layout ? roots.list.root : roots.gallery.root)->AddComponent<BrowsingLists>();
    SwipeInstruction* swipe =
        ComposeGalleryLayout(world, roots.gallery, headset ? kHeadsetGeometry : kWindowGeometry,
                             *lists, *receiver, !list_layout);
    ComposeListLayout(world, roots.list, *lists, *receiver, list_layout);

    // The list layout is the manager's utility view; the swiped gallery layout, swipe hint
    // included, is its swipe instruction panel, and the hint's player its controller.
    manager->util = roots.list.root;
    manager->swipeInstructionPanel = roots.gallery.root;
    manager->controller = swipe;
    ComposeGallerySession(world, lists, header);
    if (headset)
        StandBeforeTheHead(world);
}

void RegisterGalleryScreens(engine::World& world) {
    // Templates are registered ahead of the screens so that the names the views ask for exist by
    // the time a screen opens. Registering a screen stores the composer under its name; the
    // objects are built when the composer is called.
    RegisterGalleryTemplates(world);
    // "Gallery New", the older name of the gallery layout, opens the same screen.
    for (std::string_view name : {GalleryScreenNames::Screen, GalleryScreenNames::OlderName})
        world.RegisterScreen(std::string(name), [](engine::World& w) { ComposeGalleryScreen(w); });
}

}  // namespace orvana
