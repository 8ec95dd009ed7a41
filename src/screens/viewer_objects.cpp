// Composition of object handling on the viewer screens: the option templates (pick up with its
// sound, explode on the "Explode" parameter, play the "Default" animation), the context menu on
// the player with its close control, and the ground menu's main button and items. Every caption
// is translated; item labels show while the pointer rests on them.
#include "src/screens/viewer_objects.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"
#include "src/app_shell/exit_application_menu_item.h"
#include "src/app_shell/ground_menu_leaves.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_data.h"
#include "src/scene_runtime/object_context_menu.h"
#include "src/scene_runtime/object_context_options.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/ui_composition.h"
#include "src/viewer_menu/share_content_menu_item.h"
#include "src/viewer_menu/viewer_menu_items.h"
#include "src/vr_input/bluetooth_controller_button.h"
#include "src/widgets/column_layout.h"

namespace orvana {
namespace {

using screens::Label;
using screens::UiObject;

using Caption = ComposedCaption;

// The label's object carries both the text and its translator. The caption is set first, so the
// text already holds its source wording when RuntimeTextLocalization is added.
engine::Text* TranslatedLabel(engine::World& world, engine::GameObject& parent,
                              std::string_view caption) {
    engine::Text* label = Label(world, "Label", parent, caption);
    label->GetGameObject().AddComponent<RuntimeTextLocalization>();
    return label;
}

// The context menu's card, in canvas units: as wide as fits left of the view's centre in each
// eye of the headset, its rows one under another.
constexpr float kMenuWidth = 280;
constexpr engine::Vector2 kMenuRow{kMenuWidth - 2 * engine::ui_style::kPadding,
                                   engine::ui_style::kControlHeight};

// An option's root, its control (a button across the menu) and the control's caption.
template <typename Option, typename Control>
Option* OptionTemplate(engine::World& world, std::string_view caption, Control*& control) {
    engine::GameObject* root = world.CreateGameObject(std::string(caption));
    root->AddComponent<engine::RectTransform>()->sizeDelta = kMenuRow;
    engine::GameObject* widget = UiObject(world, "Control", *root);
    control = widget->AddComponent<Control>();
    TranslatedLabel(world, *widget, caption);
    screens::Place(widget, 0, 0, kMenuRow.x, kMenuRow.y);
    screens::DressButton(*widget, screens::ButtonLook::Secondary);
    return root->AddComponent<Option>();
}

// A short fading click, the pick-up sound.
std::shared_ptr<const engine::AudioClip> PickupSound() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "pickup";
    clip->channels = 1;
    clip->frequency = 22050;
    // Integer division: 22050 / 8 gives 2756 samples, about an eighth of a second.
    const int count = clip->frequency / 8;
    clip->samples.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(clip->frequency);
        // An 880 Hz sine starting at zero, under an envelope that falls from 0.4. At the last
        // sample t is about 0.125, so exp(-3.75) leaves an amplitude of roughly 0.009, and the
        // clip ends with hardly any step.
        clip->samples[static_cast<std::size_t>(i)] =
            0.4f * std::exp(-30 * t) * std::sin(2 * 3.14159265f * 880 * t);
    }
    return clip;
}

// WorldObjectContextUICanvas > Panel (its card, faded by its canvas group) > Title, Content (the
// options' rows, closing up around the ones the object does not support), Close. The response
// places the canvas 5 m ahead, left of the view's centre, so it is drawn at the scale that reads
// there as the other cards do at 2 m.
void ComposeContextMenu(engine::World& world, engine::GameObject& player) {
    engine::GameObject* canvas =
        screens::WorldCanvas(world, ObjectMenuSettings::ContextCanvas, nullptr, {kMenuWidth, 300});
    canvas->GetTransform().SetLocalScale(engine::Vector3(
        engine::ui_style::WorldCanvasScaleAt(ObjectContextUISelectorResponse::kMenuDepth)));
    engine::GameObject* panel = screens::Panel(world, "Panel", *canvas);
    screens::Place(panel, 0, 0, kMenuWidth, 300);
    panel->AddComponent<engine::CanvasGroup>();
    auto* rows = panel->AddComponent<ColumnLayout>();
    rows->paddingTop = rows->paddingBottom = engine::ui_style::kPadding;
    rows->spacing = engine::ui_style::kSpacing;
    engine::Text* title =
        screens::StyledText(world, "Title", *panel, "", screens::TextRole::Heading);
    screens::Place(&title->GetGameObject(), 0, 0, kMenuRow.x, 30);
    rows->maxTextHeight = 60;
    engine::GameObject* content = UiObject(world, "Content", *panel);
    screens::Place(content, 0, 0, kMenuRow.x, 0);
    auto* options = content->AddComponent<ColumnLayout>();
    options->spacing = 8;

    auto* response = player.AddComponent<ObjectContextUISelectorResponse>();
    response->optionTemplates = {std::string(ObjectMenuSettings::PickupTemplate),
                                 std::string(ObjectMenuSettings::ExplodeTemplate),
                                 std::string(ObjectMenuSettings::AnimationTemplate)};
    response->selectedObjectName = title;
    response->ObjectContextUIRoot = canvas;
    response->RootContextUIContent = content->GetComponent<engine::RectTransform>();

    engine::GameObject* close_object = UiObject(world, Caption::Close, *panel);
    screens::Place(close_object, 0, 0, kMenuRow.x, kMenuRow.y);
    auto* close = close_object->AddComponent<CloseObjectUIButton>();
    TranslatedLabel(world, *close_object, Caption::Close);
    screens::DressButton(*close_object, screens::ButtonLook::Primary);
    engine::Handle<ObjectContextUISelectorResponse> menu(response);
    close->onClose.AddListener([menu] {
        if (ObjectContextUISelectorResponse* shown = menu.Get())
            shown->SetActiveUI(false);
    });
}

// A click on an item that leaves the scene: it waits for the visit's statistics when the screen
// has them (the manager asks for them), and acts at once otherwise.
void LeaveOnClick(engine::Button& button, SceneDataMenuItem& item,
                  GroundMenuAndCanvasManager& manager) {
    // Both targets are held by handle, since a click can come long after this function has
    // returned and either object may be gone by then.
    engine::Handle<SceneDataMenuItem> leaving(&item);
    engine::Handle<GroundMenuAndCanvasManager> menu(&manager);
    // MenuItem has already attached a listener that calls OnClick directly. Left in place, it
    // would make the item leave at once, before the statistics are asked for, so this must run
    // after MenuItem.
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener([leaving, menu] {
        SceneDataMenuItem* leaf = leaving.Get();
        if (!leaf)
            return;
        // Registering happens at the click, not at composition, so the choice below reflects what
        // the screen has at that moment.
        leaf->Register();
        // An item that did not register acts directly. A registered one only raises the manager's
        // leave request and does not run OnClick here; if the manager is gone, the click has no
        // effect.
        if (!leaf->IsRegistered())
            leaf->OnClick();
        else if (GroundMenuAndCanvasManager* owner = menu.Get())
            owner->OnLeaveRequested.Invoke();
    });
}

// The ground menu's tiles, in canvas units: the main button with the take-quiz button under it
// (viewer_quiz.cpp); open, the items in two rows of three where the main button was.
constexpr engine::Vector2 kMenuTile{104, 88};
constexpr float kTileGap = 12;
constexpr float kIconSize = 36;
constexpr float kMainRowY = 52;

engine::Vector2 MenuItemPlace(int index) {
    const float column = static_cast<float>(index % 3 - 1);
    const float row = index < 3 ? 1.0f : 0.0f;
    return {column * (kMenuTile.x + kTileGap), kMainRowY + row * (kMenuTile.y + kTileGap)};
}

// Gives a ground menu item its tile: a raised button with its icon, and under the icon its label
// (the item's first text), which the item shows while the pointer rests on it.
void DressMenuTile(engine::World& world, engine::GameObject& item, screens::Icon icon,
                   engine::Vector2 at, screens::ButtonLook look) {
    if (!item.GetComponent<engine::Button>())
        item.AddComponent<engine::Button>();
    screens::Place(&item, at.x, at.y, kMenuTile.x, kMenuTile.y);
    screens::DressButton(item, look);
    engine::GameObject* picture = UiObject(world, "Icon", item);
    screens::Place(picture, 0, 12, kIconSize, kIconSize);
    auto* image = picture->AddComponent<engine::Image>();
    image->sprite = screens::IconSprite(icon);
    image->color = engine::ui_style::kText;
    if (engine::Text* label = item.GetComponentInChildren<engine::Text>(true)) {
        screens::DressText(*label, screens::TextRole::Caption);
        label->color = engine::ui_style::kText;
        screens::Place(&label->GetGameObject(), 0, -26, kMenuTile.x - 8, 26);
    }
}

// A menu item whose button clicks it; its label hidden until the pointer rests on it.
template <typename Item>
Item* MenuItem(engine::World& world, engine::GameObject& parent, std::string_view name,
               std::string_view caption, screens::Icon icon, engine::Vector2 at,
               screens::ButtonLook look = screens::ButtonLook::Secondary) {
    engine::GameObject* object = UiObject(world, name, parent);
    auto* item = object->AddComponent<Item>();
    auto* button = object->AddComponent<engine::Button>();
    engine::Handle<Item> clicked(item);
    button->onClick.AddListener([clicked] {
        if (Item* leaf = clicked.Get())
            leaf->OnClick();
    });
    TranslatedLabel(world, *object, caption)->SetEnabled(false);
    DressMenuTile(world, *object, icon, at, look);
    return item;
}

void ComposeGroundMenuItems(engine::World& world, engine::GameObject& menu) {
    using screens::Icon;
    auto* manager = menu.AddComponent<GroundMenuAndCanvasManager>();
    manager->menuCanvas = &menu;
    engine::Transform* list = menu.GetTransform().Find("Menu Items");
    engine::GameObject& items = list ? list->GetGameObject() : menu;

    auto* main = MenuItem<MainMenuItem>(world, menu, ObjectMenuSettings::MainMenu, Caption::Menu,
                                        Icon::Menu, {0, kMainRowY}, screens::ButtonLook::Primary);
    main->parent = manager;
    manager->mainMenuItem = &main->GetGameObject();

    auto* back = MenuItem<BackMenuItem>(world, items, Caption::Back, Caption::Back, Icon::Back,
                                        MenuItemPlace(0));
    back->activateObjects = {&main->GetGameObject()};
    auto* gallery = MenuItem<GoToGalleryMenuItem>(world, items, Caption::Gallery, Caption::Gallery,
                                                  Icon::Gallery, MenuItemPlace(1));
    LeaveOnClick(*gallery->GetComponent<engine::Button>(), *gallery, *manager);
    MenuItem<ToggleVRModeMenuItem>(world, items, Caption::HeadsetMode, Caption::HeadsetMode,
                                   Icon::Headset, MenuItemPlace(2))
        ->closeMenuAfterClicked = true;
    MenuItem<TakeAssessmentMenuItem>(world, items, Caption::Assessment, Caption::Assessment,
                                     Icon::Assessment, MenuItemPlace(3));
    auto* share = MenuItem<ShareContentMenuItem>(world, items, Caption::Share, Caption::Share,
                                                 Icon::Share, MenuItemPlace(4));
    share->button = share->GetGameObject().GetComponent<engine::Button>();

    // The main button opens every item of the list, the quit item among them; they stay hidden
    // until then.
    for (std::size_t i = 0; i < items.GetTransform().ChildCount(); ++i) {
        engine::GameObject& item = items.GetTransform().GetChild(i)->GetGameObject();
        if (item.GetComponent<GroundMenuItemLeaf>()) {
            item.SetActive(false);
            main->menuItems.emplace_back(&item);
        }
    }
    if (auto* exit = items.GetComponentInChildren<ExitApplicationMenuItem>(true)) {
        if (engine::Text* label = exit->GetGameObject().GetComponentInChildren<engine::Text>(true))
            label->SetEnabled(false);
        DressMenuTile(world, exit->GetGameObject(), Icon::Exit, MenuItemPlace(5),
                      screens::ButtonLook::Danger);
        LeaveOnClick(*exit->GetComponent<engine::Button>(), *exit, *manager);
    }
}

}  // namespace

void RegisterObjectOptionTemplates(engine::World& world) {
    world.RegisterTemplate(std::string(ObjectMenuSettings::PickupTemplate), [](engine::World& w) {
        engine::Button* button = nullptr;
        auto* option = OptionTemplate<PickupObject>(w, Caption::PickUp, button);
        option->pickupButton = button;
        // Bluetooth-capable: a headset or controller press on it picks up, through the button.
        auto* controller = button->GetGameObject().AddComponent<BluetoothControllerButton>();
        controller->button = button;
        controller->UseButtonEvent();
        option->GetGameObject().AddComponent<engine::AudioSource>()->clip = PickupSound();
        return &option->GetGameObject();
    });
    world.RegisterTemplate(std::string(ObjectMenuSettings::ExplodeTemplate), [](engine::World& w) {
        engine::Toggle* toggle = nullptr;
        auto* option = OptionTemplate<ExplodeObject>(w, Caption::Explode, toggle);
        option->toggle = toggle;
        option->ExplodeAnimatorParameter =
            std::string(ObjectMenuSettings::ExplodeAnimatorParameter);
        return &option->GetGameObject();
    });
    world.RegisterTemplate(
        std::string(ObjectMenuSettings::AnimationTemplate), [](engine::World& w) {
            engine::Button* button = nullptr;
            auto* option =
                OptionTemplate<PlayObjectDefaultAnimation>(w, Caption::PlayAnimation, button);
            option->button = button;
            return &option->GetGameObject();
        });
}

void ComposeViewerObjects(engine::World& world, engine::GameObject& player,
                          engine::GameObject& menu) {
    // The templates come first, so the names given to the context menu are already registered when
    // it is composed.
    RegisterObjectOptionTemplates(world);
    ComposeContextMenu(world, player);
    ComposeGroundMenuItems(world, menu);
}

}  // namespace orvana
