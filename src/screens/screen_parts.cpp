// The shared screen parts. Single instances are added on every screen; a copy brought by a later
// screen removes itself, so the first one stays for the run. The language choice's buttons are
// made from a template each time the panel opens, and laid out in its card then.
#include "src/screens/screen_parts.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui.h"
#include "src/account/in_app_notification_ui.h"
#include "src/account/notification_receiver.h"
#include "src/app_shell/error_receiver.h"
#include "src/app_shell/execute_on_main_thread.h"
#include "src/app_shell/native_dialog.h"
#include "src/app_shell/orvana_quit.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/analytics_object.h"
#include "src/diagnostics/debugger.h"
#include "src/diagnostics/diagnostics_visibility.h"
#include "src/diagnostics/frame_rate_meter.h"
#include "src/diagnostics/log_mirror.h"
#include "src/diagnostics/viewer_logger.h"
#include "src/localization/language_setting.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_data.h"
#include "src/localization/text_localization_manager.h"
#include "src/screens/ui_composition.h"
#include "src/vr_mode/keyboard_navigation.h"
#include "src/widgets/grid_layout_group.h"

namespace orvana {
namespace {

using screens::UiObject;

// Without a parent a null transform is passed on. Nothing here adds a RectTransform, so a caller
// that needs one adds it.
engine::GameObject* Object(engine::World& world, std::string_view name,
                           engine::GameObject* parent = nullptr) {
    return world.CreateGameObject(std::string(name), parent ? &parent->GetTransform() : nullptr);
}

namespace style = engine::ui_style;

// The offsets in the builders below are worked out for this size: measured from the centre, the
// card reaches from -180 to 180 in height. A new height needs new offsets for the title, the body
// and the button row.
constexpr engine::Vector2 kNotificationCard{640, 360};
constexpr engine::Vector2 kNotificationButton{180, style::kControlHeight};
// Shared by the notification backdrop and the canvas's black panel. Both are centred, so each
// reaches 2048 units to every side.
constexpr float kWholeScreen = 4096;

// Gives a template's root its RectTransform at once, because the builders go on to size, place or
// dress it.
engine::GameObject* TemplateRoot(engine::World& world, std::string_view name) {
    engine::GameObject* root = world.CreateGameObject(std::string(name));
    root->AddComponent<engine::RectTransform>();
    return root;
}

// The panel's root carries no background: the backdrop copy becomes its first child and dims
// the screen behind the card, which comes next, and the texts and buttons on it.
void RegisterNotificationTemplates(engine::World& world) {
    // This one path stands for all six templates, which are registered together here. Registering
    // the panel's path anywhere else first would leave the button, row and backdrop templates
    // missing.
    if (world.LoadTemplate(ScreenPartNames::NotificationPanel))
        return;
    world.RegisterTemplate(std::string(ScreenPartNames::NotificationPanel), [](engine::World& w) {
        engine::GameObject* panel = TemplateRoot(w, "Notification Panel");
        // The component sits on the root while its two texts sit on the card, so it gets them as
        // pointers instead of searching for them.
        auto* content = panel->AddComponent<InAppNotificationComponent>();
        engine::GameObject* card = screens::Place(screens::Panel(w, "Card", *panel), 0, 0,
                                                  kNotificationCard.x, kNotificationCard.y);
        card->GetComponent<engine::Image>()->color.a = 1;  // nothing under it shows through
        const float inner = kNotificationCard.x - 2 * style::kPadding;
        content->titleText = screens::StyledText(w, "Title", *card, "", screens::TextRole::Heading,
                                                 engine::TextAnchor::MiddleLeft);
        // Centred at 136 with a height of 40, the title spans 116 to 156, which leaves 24 to the
        // card's top edge at 180.
        screens::Place(&content->titleText->GetGameObject(), 0, 136, inner, 40);
        content->bodyText = screens::StyledText(w, "Body", *card, "", screens::TextRole::Body,
                                                engine::TextAnchor::UpperLeft);
        // Centred at 14 with a height of 180, the body spans -76 to 104: it starts 12 below the
        // title and stays clear of the button row, whose centre is at -132.
        screens::Place(&content->bodyText->GetGameObject(), 0, 14, inner, 180);
        auto* tween = panel->AddComponent<InAppNotificationTween>();
        tween->rectTransform = panel->GetComponent<engine::RectTransform>();
        // The root takes the card's size, although the card is a child with a size of its own, so
        // the rectangle handed to the tween matches what is seen.
        tween->rectTransform->sizeDelta = kNotificationCard;
        tween->contentSizeFitter = panel->AddComponent<engine::ContentSizeFitter>();
        return panel;
    });
    world.RegisterTemplate(std::string(ScreenPartNames::NotificationButtons), [](engine::World& w) {
        // The row is a template apart from the panel, yet its offset and width are reckoned for
        // the card. It fits only when it is placed around the card's centre.
        engine::GameObject* row =
            screens::Place(TemplateRoot(w, "Notification Buttons"), 0, -132,
                           kNotificationCard.x - 2 * style::kPadding, style::kControlHeight);
        auto* grid = row->AddComponent<GridLayoutGroup>();
        // Three buttons of 180 take 540, plus two spacings, out of the 640 less two paddings that
        // the row offers. A wider button or a fourth column has to be checked against that.
        grid->columns = 3;
        grid->cellSize = kNotificationButton;
        grid->spacing = {style::kSpacing, style::kSpacing};
        grid->centreFilledCells = true;
        return row;
    });
    struct Style {
        std::string_view path;
        screens::ButtonLook look;
    };
    for (const Style& button_style :
         {Style{ScreenPartNames::PlaystoreButton, screens::ButtonLook::Primary},
          Style{ScreenPartNames::PrimaryButton, screens::ButtonLook::Primary},
          Style{ScreenPartNames::SecondaryButton, screens::ButtonLook::Secondary}}) {
        // The builder keeps its own copy of the style because it can run after this loop has
        // ended, when a reference to the loop's element would dangle. The path inside is still a
        // view, so the characters it refers to must stay alive as well.
        world.RegisterTemplate(std::string(button_style.path), [button_style](engine::World& w) {
            const std::string_view path = button_style.path;
            // Names the object after the part behind the first slash: "A/B" gives "B". Without a
            // slash, find returns npos, adding one wraps to 0, and the whole path becomes the
            // name.
            engine::GameObject* button = TemplateRoot(w, path.substr(path.find('/') + 1));
            auto* action = button->AddComponent<InAppNotificationButtonAction>();
            action->notificationButton = button->AddComponent<engine::Button>();
            action->ButtonName = screens::Label(w, "Label", *button, "");
            button->GetComponent<engine::RectTransform>()->sizeDelta = kNotificationButton;
            screens::DressButton(*button, button_style.look);
            // The store's button in the store's green.
            if (path == ScreenPartNames::PlaystoreButton)
                button->GetComponent<engine::Image>()->color = style::kSuccess;
            return button;
        });
    }
    // The dimmed screen behind a card, large enough for a window of any shape.
    world.RegisterTemplate(std::string(ScreenPartNames::NotificationBackdrop), [](engine::World&
                                                                                      w) {
        engine::GameObject* backdrop = TemplateRoot(w, "Notification Backdrop");
        screens::DressPanel(*backdrop, screens::PanelLook::Scrim);
        backdrop->GetComponent<engine::RectTransform>()->sizeDelta = {kWholeScreen, kWholeScreen};
        return backdrop;
    });
}

// The card's width is also the base for the rows' width in the template and for the title and the
// list in ComposeLanguageChoice, so these stay in step when it changes.
constexpr float kLanguageCardWidth = 480;
constexpr float kLanguageChoiceHeight = 56;

// A language choice: a raised row with the language's name and a round mark that fills when the
// toggle is on.
void RegisterLanguageButtonTemplate(engine::World& world) {
    const std::string path(LanguageSetting::kDefaultButtonTemplate);
    // An existing template under this path is kept, so composing the choice on a later screen
    // registers nothing twice.
    if (world.LoadTemplate(path))
        return;
    world.RegisterTemplate(path, [](engine::World& w) {
        engine::GameObject* root = w.CreateGameObject("LanguageButton");
        root->AddComponent<engine::RectTransform>()->sizeDelta = {
            kLanguageCardWidth - 2 * style::kPadding, kLanguageChoiceHeight};
        // The toggle holds the row's state, and the button added below takes the press. They are
        // kept apart because a press may only switch the toggle on.
        auto* toggle = root->AddComponent<engine::Toggle>();
        screens::DressButton(*root, screens::ButtonLook::Secondary);
        // A press chooses the row, as a radio button does: pressed again, it stays chosen.
        engine::Handle<engine::Toggle> chosen(toggle);
        root->AddComponent<engine::Button>()->onClick.AddListener([chosen] {
            // The handle is asked at each press, so a press after the toggle is gone does nothing.
            if (engine::Toggle* live = chosen.Get())
                live->SetIsOn(true);
        });
        engine::Text* name = screens::StyledText(w, "Label", *root, "", screens::TextRole::Body,
                                                 engine::TextAnchor::MiddleLeft);
        // The row is 480 less two paddings wide. The name starts one padding in and ends one
        // padding plus the mark's size before the right edge, which keeps a long name from running
        // under the mark.
        screens::Dock(
            &name->GetGameObject(), {0, 0.5f}, {style::kPadding, 0},
            {kLanguageCardWidth - 4 * style::kPadding - style::kMarkSize, kLanguageChoiceHeight});
        engine::GameObject* mark = screens::UiObject(w, "Mark", *root);
        screens::Dock(mark, {1, 0.5f}, {-style::kSpacing, 0}, {style::kMarkSize, style::kMarkSize});
        auto* image = mark->AddComponent<engine::Image>();
        const auto off = screens::RingSprite(64, 0.16f);
        const auto on = screens::MarkSprite(screens::BadgeMark::Check, style::kPrimary);
        // The mark starts as the empty ring and changes only through the listener below, so the
        // sprite follows value changes and is not read from the toggle here.
        image->sprite = off;
        engine::Handle<engine::Image> shown(image);
        // Both sprites are captured by value, so the listener keeps what it needs after this
        // builder returns. The image itself is held by a handle and checked before use.
        toggle->onValueChanged.AddListener([shown, on, off](bool isOn) {
            if (engine::Image* live = shown.Get())
                live->sprite = isOn ? on : off;
        });
        return root;
    });
}

// Names the choices after their language and stacks them in the panel's card.
void LayOutLanguageChoices(engine::GameObject& content) {
    std::vector<engine::GameObject*> choices;
    // Passing true includes inactive children, so rows are found and placed even while the panel
    // around them is hidden.
    for (engine::Toggle* toggle : content.GetComponentsInChildren<engine::Toggle>(true)) {
        engine::GameObject& choice = toggle->GetGameObject();
        // Rows of an earlier opening can still be children while their removal is pending.
        // Counting them would push the new rows down and leave gaps at the top.
        if (choice.IsDestroyPending())
            continue;
        // The name is built from the row's text as it is now, so the rows must have their language
        // names before this function runs.
        if (auto* name = choice.GetComponentInChildren<engine::Text>(true))
            choice.SetName(std::string(ScreenPartNames::LanguageChoicePrefix) + name->GetText());
        choices.push_back(&choice);
    }
    // Starts at the top of the list with no margin and the same spacing that ComposeLanguageChoice
    // uses for the list's height. The two must change together.
    screens::StackDown(choices, 0, style::kSpacing);
}

}  // namespace

void ComposeNotificationPanel(engine::World& world, bool showQueued) {
    // Has to be done before the component below needs the templates, since it is given their paths
    // and not the objects.
    RegisterNotificationTemplates(world);
    engine::GameObject* canvas =
        world.CreateGameObject(std::string(ScreenPartNames::NotificationCanvas));
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::GameObject* black =
        screens::Panel(world, "Black Panel", *canvas, screens::PanelLook::Scrim, false);
    screens::Place(black, 0, 0, kWholeScreen, kWholeScreen);
    auto* ui = canvas->AddComponent<InAppNotificationUI>();
    ui->notificationCanvas = canvas;
    // These six paths must be the ones RegisterNotificationTemplates uses. They are plain strings,
    // so a mismatch would not show when compiling.
    ui->notificationContent = std::string(ScreenPartNames::NotificationPanel);
    ui->buttonContent = std::string(ScreenPartNames::NotificationButtons);
    ui->playstoreButton = std::string(ScreenPartNames::PlaystoreButton);
    ui->primaryButton = std::string(ScreenPartNames::PrimaryButton);
    ui->secondaryButton = std::string(ScreenPartNames::SecondaryButton);
    ui->backdrop = std::string(ScreenPartNames::NotificationBackdrop);
    ui->blackPanel = black;
    ui->showOnStart = showQueued;
    // A root object of its own, not a child of the notification canvas, so it does not depend on
    // whether that canvas is active.
    world.CreateGameObject("Firebase Cloud Messaging")->AddComponent<FirebaseCloudMessaging>();
}

// Builds the styled text from its source wording first and then hands it to Translated. It is
// placed at 0, 0 with the given size, so a caller with several parts must move them, as the
// language card does with StackDown.
engine::Text* LocalizedText(engine::World& world, std::string_view name, engine::GameObject& parent,
                            std::string_view source, screens::TextRole role, engine::Vector2 size,
                            engine::TextAnchor alignment) {
    engine::Text* text =
        screens::Translated(screens::StyledText(world, name, parent, source, role, alignment));
    screens::Place(&text->GetGameObject(), 0, 0, size.x, size.y);
    return text;
}

// The button's counterpart of LocalizedText: created, passed to Translated, then placed at 0, 0.
// The active flag goes into the creation itself, so a button meant to start hidden is not switched
// off afterwards.
engine::Button* LocalizedButton(engine::World& world, std::string_view name,
                                engine::GameObject& parent, std::string_view caption,
                                screens::ButtonLook look, engine::Vector2 size, bool active) {
    engine::Button* button = screens::StyledButton(world, name, parent, caption, look, active);
    screens::Translated(button);
    screens::PlaceControl(&button->GetGameObject(), 0, 0, size.x, size.y);
    return button;
}

void ComposeAppShell(engine::World& world, NativeBackButton::Action appButton) {
    Object(world, ScreenPartNames::MainThreadQueue)->AddComponent<ExecuteOnMainThread>();
    Object(world, ScreenPartNames::Analytics)->AddComponent<AnalyticsObject>();
    Object(world, ScreenPartNames::NativeDialog)->AddComponent<AndroidDialog>();
    Object(world, ScreenPartNames::AppSettings)->AddComponent<AppSettings>();
    Object(world, ScreenPartNames::BackKey)->AddComponent<OrvanaQuit>();
    // The one part of the shell that differs between screens: the caller decides what the app's
    // button does.
    Object(world, ScreenPartNames::AppButton)->AddComponent<NativeBackButton>()->action = appButton;
    // The pointer, and the keyboard's focus over what it can press.
    engine::GameObject* pointer = Object(world, ScreenPartNames::Pointer);
    // All three share one object, so pointer input, events and keyboard focus come and go
    // together.
    pointer->AddComponent<engine::PointerInput>();
    pointer->AddComponent<engine::EventSystem>();
    pointer->AddComponent<KeyboardNavigation>();
}

void ComposeDiagnostics(engine::World& world) {
    engine::GameObject* canvas = Object(world, ScreenPartNames::Diagnostics);
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    // Composed and working, but drawn only when asked for (the setting, or F3).
    canvas->AddComponent<engine::CanvasGroup>();
    // Takes the setting as it stands while the screen is composed. The canvas group is added
    // before this component, so it is already there when the component arrives.
    canvas->AddComponent<DiagnosticsVisibility>()->shownAtStart =
        ViewerSettings::Current().showDiagnostics;

    // Small and in the corners, out of the scene's way: the debug texts top left, the log
    // mirror bottom left, the frame rate meter top right.
    constexpr float kDiagnosticsFontSize = 11;
    engine::GameObject* debugger_object = UiObject(world, "Debugger", *canvas);
    // The first pair names the corner, from {0, 0} at the bottom left to {1, 1} at the top right.
    // The offset is measured from that corner, so its signs must point inwards: right and down
    // here.
    screens::Dock(debugger_object, {0, 1}, {10, -10}, {400, 160});
    auto* debugger = debugger_object->AddComponent<Debugger>();
    // The debugger, its model and its view are joined by hand: the model sits on the debugger's
    // own object, and the view on a child that brings the text it writes to. The view is then
    // added to the debugger's list.
    debugger->_debugModel = debugger_object->AddComponent<DebugModel>();
    engine::GameObject* view_object = UiObject(world, "Debug Text", *debugger_object);
    screens::Place(view_object, 0, 0, 400, 160);
    auto* view = view_object->AddComponent<DebugText>();
    view->text = view_object->AddComponent<engine::Text>();
    view->text->fontSize = kDiagnosticsFontSize;
    debugger->_debugViews.emplace_back(view);

    engine::GameObject* mirror = UiObject(world, "Log Mirror", *canvas);
    // Reaches from 10 to 250 above the bottom edge, while the debug texts above it end 170 below
    // the top. The two stay apart when the canvas is at least 420 high.
    screens::Dock(mirror, {0, 0}, {10, 10}, {360, 240});
    auto* mirror_text = mirror->AddComponent<engine::Text>();
    mirror_text->fontSize = kDiagnosticsFontSize;
    mirror->AddComponent<DebugBuild>()->textMesh = mirror_text;

    engine::GameObject* meter = UiObject(world, "Frame Rate", *canvas);
    // Ends 34 below the top edge. The preview panel starts at 40 in the same corner, so a taller
    // meter would run into it.
    screens::Dock(meter, {1, 1}, {-10, -10}, {120, 24});
    meter->AddComponent<FPSTest>();
    Object(world, "Viewer Logger", canvas)->AddComponent<ViewerLogger>();
}

ErrorReceiver* ComposeErrorReceiver(engine::World& world) {
    return Object(world, ScreenPartNames::ErrorReceiver)->AddComponent<ErrorReceiver>();
}

// Returns the content with its panel switched off, so whoever receives it has to show it. With a
// null parent the panel becomes a root object, and it needs a canvas above it to be drawn.
ErrorContent* ComposeErrorContent(engine::World& world, std::string_view name,
                                  engine::GameObject* parent) {
    engine::GameObject* panel = Object(world, name, parent);
    panel->AddComponent<engine::RectTransform>();
    auto* content = panel->AddComponent<ErrorContent>();
    content->_errorText = UiObject(world, "Error Text", *panel)->AddComponent<engine::Text>();
    // Switched off last, after the components are in place and the text is connected.
    panel->SetActive(false);
    return content;
}

LanguageChoice ComposeLanguageChoice(engine::World& world, engine::GameObject& canvas,
                                     TextLocalizationManager& manager,
                                     engine::GameObject* userPanel, engine::GameObject* logo,
                                     bool openAtFirstStart) {
    RegisterLanguageButtonTemplate(world);
    LanguageChoice choice;
    // Made before the panel, so that the open panel covers it.
    engine::Button* opener =
        LocalizedButton(world, ScreenPartNames::LanguageButton, canvas, ComposedCaption::Language,
                        screens::ButtonLook::Secondary, {180, style::kControlHeight});
    choice.opener = &opener->GetGameObject();
    // Each of the n languages takes a row and a spacing, less the spacing after the last one: two
    // languages give 2 * 56 plus one spacing. A new entry in kLanguages makes the list and the
    // card grow by themselves.
    const float choices_height =
        static_cast<float>(kLanguages.size()) * (kLanguageChoiceHeight + style::kSpacing) -
        style::kSpacing;
    // The sum mirrors the StackDown call below: a padding at the top and the bottom, the title's
    // 40, the list, the confirm button, and a padding in each of the two gaps. A part added to the
    // stack must be added here too, or it runs over the card's edge.
    const float card_height =
        2 * style::kPadding + 40 + choices_height + style::kControlHeight + 2 * style::kPadding;
    screens::Modal modal = screens::ModalPanel(world, ScreenPartNames::LanguagePanel, canvas,
                                               {kLanguageCardWidth, card_height});
    choice.panel = modal.root;
    engine::Text* title =
        LocalizedText(world, "Title", *modal.card, ComposedCaption::ChooseLanguage,
                      screens::TextRole::Title, {kLanguageCardWidth - 2 * style::kPadding, 40});
    engine::GameObject* content = screens::UiObject(world, "Choices", *modal.card);
    // The list gets its full height before it has any rows, because the confirm button is stacked
    // below it now and the rows arrive when the panel opens.
    screens::Place(content, 0, 0, kLanguageCardWidth - 2 * style::kPadding, choices_height);
    engine::Button* confirm = LocalizedButton(
        world, ScreenPartNames::LanguageConfirm, *modal.card, ComposedCaption::Confirm,
        screens::ButtonLook::Primary, {style::kButtonWidth, style::kControlHeight});
    // The three parts were all placed at 0, 0; this gives them their order from top to bottom.
    screens::StackDown({&title->GetGameObject(), content, &confirm->GetGameObject()},
                       style::kPadding, style::kPadding);

    // The setting is fully connected before anything can open the panel: CheckSetting, at the end,
    // may use it at once.
    auto* setting = modal.root->AddComponent<LanguageSetting>();
    setting->panel = modal.root;
    setting->userPanel = userPanel;
    setting->logo = logo;
    setting->content = content;
    setting->toggleGroup = content->AddComponent<engine::ToggleGroup>();
    // Only the address is kept, so the manager has to outlive the setting.
    setting->manager = &manager;
    choice.setting = setting;

    // The listeners hold handles instead of pointers, because a press may come after one of these
    // objects is gone. Each handle is then checked on its own.
    engine::Handle<LanguageSetting> language(setting);
    engine::Handle<engine::GameObject> choices(content);
    engine::Handle<engine::GameObject> panel(modal.root);
    engine::Handle<engine::GameObject> user_panel(userPanel);
    engine::Handle<engine::GameObject> shown_logo(logo);
    opener->onClick.AddListener([language, choices] {
        LanguageSetting* live = language.Get();
        if (!live)
            return;
        // Opening comes first because it makes the rows anew; laying out before it would find the
        // old rows or none.
        live->OpenSettingMenu();
        if (engine::GameObject* list = choices.Get())
            LayOutLanguageChoices(*list);
    });
    confirm->onClick.AddListener([language, panel, user_panel, shown_logo] {
        if (LanguageSetting* live = language.Get())
            live->Confirm();
        // These three run even when the setting is gone, so a press on confirm still closes the
        // panel and brings the user panel and the logo back. They follow Confirm, so the choice is
        // taken before the panel is hidden.
        SetShown(panel, false);
        SetShown(user_panel, true);
        SetShown(shown_logo, true);
    });
    // A stored language means the user has chosen before, so the panel then waits for the opener.
    // Without one it is brought up here, and the rows need the same layout step as after a press
    // on the opener, whose listener does not run in this case.
    if (openAtFirstStart && !engine::PlayerPrefs::HasKey(PrefsKey::LanguageSetting)) {
        setting->CheckSetting();
        LayOutLanguageChoices(*content);
    }
    return choice;
}

}  // namespace orvana
