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
#include "src/app_shell/exit_application_menu_item.h"
#include "src/app_shell/ground_menu_leaves.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_data.h"
#include "src/scene_runtime/object_context_menu.h"
#include "src/scene_runtime/object_context_options.h"
#include "src/screens/ui_composition.h"
#include "src/viewer_menu/share_content_menu_item.h"
#include "src/viewer_menu/viewer_menu_items.h"

namespace orvana {
namespace {

using screens::Label;
using screens::UiObject;

using Caption = ComposedCaption;

engine::Text* TranslatedLabel(engine::World& world, engine::GameObject& parent,
                              std::string_view caption) {
    engine::Text* label = Label(world, "Label", parent, caption);
    label->GetGameObject().AddComponent<RuntimeTextLocalization>();
    return label;
}

// An option's root, its control and the control's caption.
template <typename Option, typename Control>
Option* OptionTemplate(engine::World& world, std::string_view caption, Control*& control) {
    engine::GameObject* root = world.CreateGameObject(std::string(caption));
    root->AddComponent<engine::RectTransform>();
    engine::GameObject* widget = UiObject(world, "Control", *root);
    control = widget->AddComponent<Control>();
    TranslatedLabel(world, *widget, caption);
    return root->AddComponent<Option>();
}

// A short fading click, the pick-up sound.
std::shared_ptr<const engine::AudioClip> PickupSound() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "pickup";
    clip->channels = 1;
    clip->frequency = 22050;
    const int count = clip->frequency / 8;
    clip->samples.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(clip->frequency);
        clip->samples[static_cast<std::size_t>(i)] =
            0.4f * std::exp(-30 * t) * std::sin(2 * 3.14159265f * 880 * t);
    }
    return clip;
}

void ComposeContextMenu(engine::World& world, engine::GameObject& player) {
    engine::GameObject* canvas =
        world.CreateGameObject(std::string(ObjectMenuSettings::ContextCanvas));
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    engine::GameObject* panel = UiObject(world, "Panel", *canvas);
    panel->AddComponent<engine::CanvasGroup>();
    engine::Text* title = Label(world, "Title", *panel, "");
    engine::GameObject* content = UiObject(world, "Content", *panel);

    auto* response = player.AddComponent<ObjectContextUISelectorResponse>();
    response->optionTemplates = {std::string(ObjectMenuSettings::PickupTemplate),
                                 std::string(ObjectMenuSettings::ExplodeTemplate),
                                 std::string(ObjectMenuSettings::AnimationTemplate)};
    response->selectedObjectName = title;
    response->ObjectContextUIRoot = canvas;
    response->RootContextUIContent = content->GetComponent<engine::RectTransform>();

    engine::GameObject* close_object = UiObject(world, Caption::Close, *panel);
    auto* close = close_object->AddComponent<CloseObjectUIButton>();
    TranslatedLabel(world, *close_object, Caption::Close);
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
    engine::Handle<SceneDataMenuItem> leaving(&item);
    engine::Handle<GroundMenuAndCanvasManager> menu(&manager);
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener([leaving, menu] {
        SceneDataMenuItem* leaf = leaving.Get();
        if (!leaf)
            return;
        leaf->Register();
        if (!leaf->IsRegistered())
            leaf->OnClick();
        else if (GroundMenuAndCanvasManager* owner = menu.Get())
            owner->OnLeaveRequested.Invoke();
    });
}

// A menu item whose button clicks it; its label hidden until the pointer rests on it.
template <typename Item>
Item* MenuItem(engine::World& world, engine::GameObject& parent, std::string_view name,
               std::string_view caption) {
    engine::GameObject* object = UiObject(world, name, parent);
    auto* item = object->AddComponent<Item>();
    auto* button = object->AddComponent<engine::Button>();
    engine::Handle<Item> clicked(item);
    button->onClick.AddListener([clicked] {
        if (Item* leaf = clicked.Get())
            leaf->OnClick();
    });
    TranslatedLabel(world, *object, caption)->SetEnabled(false);
    return item;
}

void ComposeGroundMenuItems(engine::World& world, engine::GameObject& menu) {
    auto* manager = menu.AddComponent<GroundMenuAndCanvasManager>();
    manager->menuCanvas = &menu;
    engine::Transform* list = menu.GetTransform().Find("Menu Items");
    engine::GameObject& items = list ? list->GetGameObject() : menu;

    auto* main = MenuItem<MainMenuItem>(world, menu, ObjectMenuSettings::MainMenu, Caption::Menu);
    main->parent = manager;
    manager->mainMenuItem = &main->GetGameObject();

    auto* back = MenuItem<BackMenuItem>(world, items, Caption::Back, Caption::Back);
    back->activateObjects = {&main->GetGameObject()};
    auto* gallery = MenuItem<GoToGalleryMenuItem>(world, items, Caption::Gallery, Caption::Gallery);
    LeaveOnClick(*gallery->GetComponent<engine::Button>(), *gallery, *manager);
    MenuItem<ToggleVRModeMenuItem>(world, items, Caption::HeadsetMode, Caption::HeadsetMode)
        ->closeMenuAfterClicked = true;
    MenuItem<TakeAssessmentMenuItem>(world, items, Caption::Assessment, Caption::Assessment);
    auto* share = MenuItem<ShareContentMenuItem>(world, items, Caption::Share, Caption::Share);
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
        auto* button = exit->GetComponent<engine::Button>();
        LeaveOnClick(button ? *button : *exit->GetGameObject().AddComponent<engine::Button>(),
                     *exit, *manager);
    }
}

}  // namespace

void RegisterObjectOptionTemplates(engine::World& world) {
    world.RegisterTemplate(std::string(ObjectMenuSettings::PickupTemplate), [](engine::World& w) {
        engine::Button* button = nullptr;
        auto* option = OptionTemplate<PickupObject>(w, Caption::PickUp, button);
        option->pickupButton = button;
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
    RegisterObjectOptionTemplates(world);
    ComposeContextMenu(world, player);
    ComposeGroundMenuItems(world, menu);
}

}  // namespace orvana
