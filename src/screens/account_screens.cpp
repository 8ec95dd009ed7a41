// The sign-in screen's objects: one card a state (checking the service, signing in, waiting for
// the browser, the service unreachable, the mode choice; its device pieces are in
// account_devices.cpp), the failure notices and the language choice, all wired to
// AndroidSignInCaller's screen events.
#include "src/screens/account_screens.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/account/google_sign_in.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/services/services.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/account/account_error_observers.h"
#include "src/account/android_sign_in_caller.h"
#include "src/account/check_firebase.h"
#include "src/account/google_state_controller.h"
#include "src/account/in_app_notification_ui.h"
#include "src/account/login_google.h"
#include "src/account/notification_receiver.h"
#include "src/account/server_status_downloader.h"
#include "src/account/should_login.h"
#include "src/account/token_refresher.h"
#include "src/account/version_checker.h"
#include "src/app_shell/error_receiver.h"
#include "src/app_shell/execute_on_main_thread.h"
#include "src/app_shell/native_dialog.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/analytics_object.h"
#include "src/gallery/browsing_lists.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_data.h"
#include "src/localization/text_localization_manager.h"
#include "src/screens/account_devices.h"
#include "src/screens/gallery_session.h"
#include "src/screens/screen_parts.h"
#include "src/screens/ui_composition.h"
#include "src/widgets/observed_panel.h"
#include "src/widgets/orbiting_circle_bar.h"

namespace orvana {
namespace {

using screens::Label;
using screens::Place;
using screens::PlaceControl;
using screens::UiObject;

// A button named `name` showing `caption`, translated with the screen's table.
engine::Button* AddButton(engine::World& world, std::string_view name, engine::GameObject& parent,
                          std::string_view caption, bool active = true) {
    engine::GameObject* object = UiObject(world, name, parent, active);
    // The translating component is added to the label's own object, beside the text it works on,
    // and not to the button.
    Label(world, "Label", *object, caption)
        ->GetGameObject()
        .AddComponent<RuntimeTextLocalization>();
    return object->AddComponent<engine::Button>();
}

// The application shell (queue, analytics, dialog, settings, quit controls) and translations
// every account screen carries; the headset's app button quits from here.
TextLocalizationManager& ComposeCommon(engine::World& world) {
    ComposeAppShell(world, NativeBackButton::Action::EXIT_APPLICATION);
    auto* manager = world.CreateGameObject("Localization")->AddComponent<TextLocalizationManager>();
    // The tables are filled before the manager is handed back, and the screens call this function
    // before they make texts of their own.
    manager->PopulateTextComponent(SharedTranslationTables());
    return *manager;
}

template <class Observer>
Observer* ErrorPanel(engine::World& world, std::string_view name, engine::GameObject& parent,
                     std::string_view text) {
    engine::GameObject* panel = UiObject(world, name, parent, false);
    Label(world, "Text", *panel, text);
    PlaceControl(panel, 0, 220, 800, 60);
    return panel->AddComponent<Observer>();
}

namespace style = engine::ui_style;
using screens::ButtonLook;
using screens::TextRole;

// The sign-in screen's panels stand in the middle of the 1280 x 720 layout, under the name.
constexpr float kCardWidth = 600;
// The width that the contents of a card may use, with the padding taken off at both sides.
constexpr float kInnerWidth = kCardWidth - 2 * style::kPadding;

engine::Text* ScreenText(engine::World& world, std::string_view name, engine::GameObject& parent,
                         std::string_view source, TextRole role, float width, float height,
                         engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    return LocalizedText(world, name, parent, source, role, {width, height}, alignment);
}

// The size set here is a default. The sign-in and sign-out buttons are given other sizes
// afterwards, by PlaceControl and by Dock.
engine::Button* ScreenButton(engine::World& world, std::string_view name,
                             engine::GameObject& parent, std::string_view caption,
                             ButtonLook look = ButtonLook::Primary, bool active = true) {
    return LocalizedButton(world, name, parent, caption, look,
                           {style::kButtonWidth, style::kControlHeight}, active);
}

// A card of the sign-in screen, hidden until its state comes.
engine::GameObject* Card(engine::World& world, std::string_view name, engine::GameObject& parent,
                         float height) {
    engine::GameObject* card =
        screens::Panel(world, name, parent, screens::PanelLook::Surface, false);
    // The cards share one spot in the middle, so whoever shows a card must first hide the one
    // before it, or the two lie on top of each other.
    Place(card, 0, 0, kCardWidth, height);
    return card;
}

// A notice of a failed sign-in above the cards: a cross and the message.
template <class Observer>
Observer* SignInNotice(engine::World& world, std::string_view name, engine::GameObject& parent,
                       std::string_view message) {
    engine::GameObject* notice =
        screens::Panel(world, name, parent, screens::PanelLook::Surface, false);
    // With its centre at 238 and a height of 52, the notice spans 212 to 264. The tallest panel
    // under it, the 376 high mode panel, reaches up to 188, so the notice covers neither that nor
    // the shorter sign-in cards.
    Place(notice, 0, 238, kCardWidth, 52);
    engine::GameObject* mark = UiObject(world, "Mark", *notice);
    screens::Dock(mark, {0, 0.5f}, {style::kSpacing, 0}, {style::kMarkSize, style::kMarkSize});
    mark->AddComponent<engine::Image>()->sprite =
        screens::MarkSprite(screens::BadgeMark::Cross, style::kDanger);
    // Room for two marks is taken off although there is one, at the left: the text is centred, so
    // the same space has to stay free on both sides.
    ScreenText(world, "Text", *notice, message, TextRole::Body,
               kCardWidth - 4 * style::kSpacing - 2 * style::kMarkSize, 40);
    // The observer sits on the notice's own object. ComposeDashboardScreen relies on this when it
    // collects the objects to hide from the list of observers.
    return notice->AddComponent<Observer>();
}

// The version check with its update dialogs, and the maintenance panel fed by the status check;
// the panel's message (the status document's, or that no network was found) is shown in
// `messageParent`. Returns the message's object, for the screen to place.
engine::GameObject* ComposeServiceChecks(engine::World& world, engine::GameObject& canvas,
                                         engine::GameObject& messageParent) {
    auto* checker = world.CreateGameObject("Version Checker")->AddComponent<VersionChecker>();
    checker->device = ViewerSettings::Current().viewerDevice;
    checker->packageId = ViewerSettings::Current().storePackageId;
    engine::Handle<VersionChecker> version(checker);
    // A forced update leaves no way on: the dialog comes back after each visit to the store.
    auto force = std::make_shared<std::function<void()>>();
    *force = [version, weak = std::weak_ptr<std::function<void()>>(force)] {
        // The dialog offers a single option, and choosing it opens the store and then calls this
        // same function again, which puts the dialog back.
        AndroidDialog::Show("A new version of Orvana Lab is required. Please update to continue.",
                            AndroidDialog::Option{"Update", [version, weak] {
                                                      if (version)
                                                          version->OpenPlayStore();
                                                      // The function reaches itself through a weak
                                                      // pointer. A strong one would make it own itself,
                                                      // and it would never be freed. Once its owner is
                                                      // gone the lock fails and the dialog does not
                                                      // return.
                                                      if (auto again = weak.lock())
                                                          (*again)();
                                                  }});
    };
    // This listener holds the strong reference that keeps the function alive after
    // ComposeServiceChecks returns.
    checker->OnForceUpdate.AddListener([force] { (*force)(); });
    // Neither option shows the dialog again, so an optional update is offered once for each time
    // the event is raised.
    checker->OnNormalUpdate.AddListener([version] {
        AndroidDialog::Show("A new version of Orvana Lab is available.",
                            AndroidDialog::Option{"Update",
                                                  [version] {
                                                      if (version)
                                                          version->OpenPlayStore();
                                                  }},
                            AndroidDialog::Option{"Later", [] {}});
    });

    auto* downloader =
        world.CreateGameObject("Server Status")->AddComponent<ServerStatusDownloader>();
    downloader->directory = ConstantStrings::Current().MainDirectoryURL;
    downloader->filename = "ServerStatus.json";
    downloader->testFilename = "ServerStatusTest.json";
    engine::GameObject* panel = UiObject(world, "Maintenance Panel", canvas);
    // The component sits on an active object under the canvas, while the text it reports through
    // lies in the other card. The pointer set below joins the two, so they need not share a
    // parent.
    panel->AddComponent<MaintenancePanel>();
    // The panel hides itself when the check starts; its message stands in the status card.
    engine::GameObject* content = UiObject(world, "Maintenance Message", messageParent, false);
    auto* error = content->AddComponent<ErrorContent>();
    error->_errorText = screens::StyledText(world, "Text", *content, "", TextRole::Body);
    error->_errorText->color = style::kTextMuted;
    panel->GetComponent<MaintenancePanel>()->error = error;
    auto* readiness = world.CreateGameObject("Check Firebase")->AddComponent<CheckFirebase>();
    // The readiness check reaches the status document through this link, which is why the
    // downloader is made before it.
    readiness->statusDownloader = downloader;
    return content;
}

}  // namespace

// Has no canvas and none of the common objects. The screen is one component, and where to go next
// is left to it.
void ComposeBootScreen(engine::World& world) {
    world.CreateGameObject("Should Login")->AddComponent<ShouldLogin>();
}

// Builds the cards of all states up front and then wires them. A state is nothing more than the
// set of objects that are shown: the caller switches those it is handed, and the listeners at the
// end switch the rest when its events arrive. A new card therefore needs both a place here and a
// listener that hides it again.
void ComposeDashboardScreen(engine::World& world) {
    TextLocalizationManager& language = ComposeCommon(world);
    engine::GameObject* canvas = world.CreateGameObject("Dashboard Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    // The positions and sizes below are given in this 1280 x 720 layout.
    canvas->AddComponent<engine::RectTransform>()->sizeDelta = {1280, 720};

    // Made before the cards, because the device pieces take a reference to it while they are
    // composed.
    auto* caller = world.CreateGameObject("Sign In Caller")->AddComponent<AndroidSignInCaller>();
    caller->webClientId = ViewerSettings::Current().googleClientId;

    // The name along the top; the cards of each state in the middle, under it.
    engine::GameObject* logo = UiObject(world, "Logo", *canvas);
    screens::Dock(logo, {0.5f, 1}, {0, -20}, {640, 48});
    Place(
        &screens::StyledText(world, "Title", *logo, "Orvana Lab", TextRole::Title)->GetGameObject(),
        0, 0, 640, 48);
    engine::GameObject* user = Place(UiObject(world, "User Panel", *canvas), 0, 0, 1280, 720);
    // The language choice at the top right, made before the cards so that the panels opened from
    // them cover its button; it opens by itself at the first start.
    LanguageChoice choice = ComposeLanguageChoice(world, *canvas, language, user, logo, true);
    screens::Dock(choice.opener, {1, 1}, {-style::kPadding, -20}, {180, style::kControlHeight});
    // Comes after the docking, which sets the width that the captions have to fit.
    screens::FitCaptions(*choice.opener);

    // Checking the service.
    engine::GameObject* busy = Card(world, "Server Loading Panel", *user, 200);
    screens::StackDown(
        {&screens::BusySpinner(world, "Spinner", *busy, kSignInSpinnerSize)->GetGameObject(),
         &ScreenText(world, "Text", *busy, ComposedCaption::Connecting, TextRole::Body, kInnerWidth,
                     32)
              ->GetGameObject()},
        40, 24);

    // Signed out: what signing in opens, and the sign-in button under it.
    engine::GameObject* checklist = Card(world, "Checklist", *user, 370);
    // The heading goes in first and the rows are added in the loop, so one stacking call lays out
    // the whole card from top to bottom.
    std::vector<engine::GameObject*> points = {&ScreenText(world, "Heading", *checklist,
                                                           ComposedCaption::SignInHeading,
                                                           TextRole::Heading, kInnerWidth, 32)
                                                    ->GetGameObject()};
    int number = 1;
    for (std::string_view point : {ComposedCaption::SignInPoint1, ComposedCaption::SignInPoint2,
                                   ComposedCaption::SignInPoint3}) {
        // The zero position is provisional; StackDown moves the row below. The size is what counts
        // here.
        engine::GameObject* row =
            Place(UiObject(world, "Point " + std::to_string(number++), *checklist), 0, 0,
                  kInnerWidth, 40);
        engine::GameObject* mark = UiObject(world, "Mark", *row);
        screens::Dock(mark, {0, 0.5f}, {0, 0}, {style::kMarkSize, style::kMarkSize});
        mark->AddComponent<engine::Image>()->sprite =
            screens::MarkSprite(screens::BadgeMark::Check, style::kPrimary);
        const float text_width = kInnerWidth - style::kMarkSize - style::kSpacing;
        engine::Text* text = ScreenText(world, "Text", *row, point, TextRole::Body, text_width, 40,
                                        engine::TextAnchor::MiddleLeft);
        // Docked to the right edge, with the mark and the gap already taken off its width. The
        // texts of the three rows thus begin at the same distance from the left, just after their
        // marks.
        screens::Dock(&text->GetGameObject(), {1, 0.5f}, {0, 0}, {text_width, 40});
        points.push_back(row);
    }
    screens::StackDown(points, 32, 20);
    // A child of the user panel and not of the checklist it stands on. Hiding the checklist does
    // not hide the button, so the two have to be switched separately.
    engine::Button* sign_in = ScreenButton(world, DashboardObjectNames::SignInButton, *user,
                                           ComposedCaption::SignIn, ButtonLook::Primary, false);
    // The checklist is 370 high and centred, so its lower edge is at -185. Adding the padding and
    // 28, half the button's height, puts the button one padding above that edge. A change to the
    // card's height has to be carried over to the 185.
    PlaceControl(&sign_in->GetGameObject(), 0, -185 + style::kPadding + 28, 320, 56);

    // Signing in: the browser is open and the screen waits for it, or the exchange runs.
    engine::GameObject* wait = Card(world, "Browser Wait Panel", *user, 370);
    wait->AddComponent<ObservedPanel>()->panelName = "sign-in-wait";
    // Belongs to the wait card, so it comes and goes with it and needs no switching of its own.
    engine::Button* cancel = ScreenButton(world, "Cancel Sign In Button", *wait,
                                          ComposedCaption::Cancel, ButtonLook::Secondary);
    screens::StackDown(
        {&screens::BusySpinner(world, "Spinner", *wait, kSignInSpinnerSize)->GetGameObject(),
         &ScreenText(world, "Heading", *wait, ComposedCaption::BrowserWait, TextRole::Heading,
                     kInnerWidth, 32)
              ->GetGameObject(),
         &ScreenText(world, "Hint", *wait, ComposedCaption::BrowserWaitHint, TextRole::Body,
                     kInnerWidth - 40, 56)
              ->GetGameObject(),
         &cancel->GetGameObject()},
        56, 28);
    engine::GameObject* progress_card = Card(world, "Sign In Progress Panel", *user, 240);
    engine::Text* progress = screens::StyledText(world, DashboardObjectNames::ProgressText,
                                                 *progress_card, "0%", TextRole::Body);
    Place(&progress->GetGameObject(), 0, 0, kInnerWidth, 28);
    progress->color = style::kTextMuted;
    // Hidden separately from its card: showing the progress card does not yet show the percentage.
    progress->GetGameObject().SetActive(false);
    screens::StackDown({&screens::BusySpinner(world, "Spinner", *progress_card, kSignInSpinnerSize)
                             ->GetGameObject(),
                        &ScreenText(world, "Heading", *progress_card, ComposedCaption::SigningIn,
                                    TextRole::Heading, kInnerWidth, 32)
                             ->GetGameObject(),
                        &progress->GetGameObject()},
                       40, 16);

    // The service cannot be used: why, the status document's word, and the ways on.
    engine::GameObject* error_panel = Card(world, "Error Panel", *user, 320);
    engine::Text* error_text = screens::StyledText(world, DashboardObjectNames::ErrorText,
                                                   *error_panel, "", TextRole::Heading);
    Place(&error_text->GetGameObject(), 0, 0, kInnerWidth, 32);
    // The error card must exist by now, as the maintenance message is made inside it.
    engine::GameObject* message = ComposeServiceChecks(world, *canvas, *error_panel);
    Place(message, 0, 0, kInnerWidth, 52);
    // The message was created hidden, so the search has to include inactive objects, which is what
    // the argument asks for. Without it no text would be found, and the result is used without a
    // test.
    Place(&message->GetComponentInChildren<engine::Text>(true)->GetGameObject(), 0, 0, kInnerWidth,
          52);
    engine::Text* hint = ScreenText(world, "Hint", *error_panel, ComposedCaption::OfflineHint,
                                    TextRole::Body, 440, 48);
    hint->color = style::kTextMuted;
    engine::GameObject* ways =
        Place(UiObject(world, "Buttons", *error_panel), 0, 0, kInnerWidth, style::kControlHeight);
    engine::Button* retry =
        ScreenButton(world, DashboardObjectNames::RetryButton, *ways, ComposedCaption::Retry);
    // Starts hidden and is handed to the caller further down, since going on offline is not
    // offered at once.
    engine::Button* offline = ScreenButton(world, DashboardObjectNames::OfflineButton, *ways,
                                           ComposedCaption::Offline, ButtonLook::Secondary, false);
    screens::StackAcross({&retry->GetGameObject(), &offline->GetGameObject()}, style::kPadding);
    // StackDown returns the height its contents need and runs before Place does, so the card ends
    // up as high as its contents plus 8. The 320 it was created with does not last.
    Place(error_panel, 0, 0, kCardWidth,
          screens::StackDown({&error_text->GetGameObject(), message, &hint->GetGameObject(), ways},
                             style::kPadding + 8, style::kSpacing + 4) +
              8);

    // Signed in or offline: the greeting, the viewing modes and the device pieces.
    engine::GameObject* mode_panel =
        screens::Panel(world, "Mode Panel", *user, screens::PanelLook::Surface, false);
    // The greeting and the account along the top, then the modes and the device pieces.
    constexpr float kModeWidth = 1120, kModeInner = kModeWidth - 2 * style::kPadding;
    constexpr float kSignOutWidth = 160;
    // The rows are placed by hand, measured from the top: the greeting at 24 to 64, the prompt at
    // 72 to 100, the tiles at 120 to 280 and the device buttons from 304. Making one row higher
    // means moving the rows under it and raising the 376.
    Place(mode_panel, 0, 0, kModeWidth, 376);
    engine::Button* sign_out = ScreenButton(world, DashboardObjectNames::SignOutButton, *mode_panel,
                                            ComposedCaption::SignOut, ButtonLook::Danger);
    screens::Dock(&sign_out->GetGameObject(), {1, 1}, {-style::kPadding, -20},
                  {kSignOutWidth, style::kControlHeight});
    screens::FitCaptions(sign_out->GetGameObject());
    engine::Text* offline_mark = screens::Translated(
        screens::Badge(world, "Offline Badge", *mode_panel, ComposedCaption::Offline));
    // The helper returns the badge's text. The object to place and to switch is the frame around
    // it, the text's parent.
    engine::GameObject* badge = &offline_mark->GetTransform().Parent()->GetGameObject();
    // Moves the badge left past the sign-out button, with one padding on either side of that
    // button. The height works out as -20 - 9 = -29, which centres a piece 30 high beside one 48
    // high.
    screens::Dock(badge, {1, 1},
                  {-style::kPadding - kSignOutWidth - style::kPadding, -20 - (48 - 30) / 2.0f},
                  badge->GetComponent<engine::RectTransform>()->sizeDelta);
    badge->SetActive(false);
    // Left empty here. The caller gets this text and fills it in WelcomeTheUser, which the
    // listeners below call.
    engine::Text* welcome = screens::StyledText(world, "Welcome Text", *mode_panel, "",
                                                TextRole::Title, engine::TextAnchor::MiddleLeft);
    screens::Dock(&welcome->GetGameObject(), {0, 1}, {style::kPadding, -24}, {700, 40});
    engine::Text* choose =
        ScreenText(world, "Choose Mode", *mode_panel, ComposedCaption::ChooseMode, TextRole::Body,
                   kModeInner, 28, engine::TextAnchor::MiddleLeft);
    choose->color = style::kTextMuted;
    screens::Dock(&choose->GetGameObject(), {0, 1}, {style::kPadding, -72}, {700, 28});
    engine::GameObject* tiles = UiObject(world, "Mode Toggles", *mode_panel);
    screens::Dock(tiles, {0.5f, 1}, {0, -120}, {kModeInner, 160});
    engine::GameObject* devices = UiObject(world, "Device Buttons", *mode_panel);
    screens::Dock(devices, {0.5f, 1}, {0, -304}, {kModeInner, style::kControlHeight});
    // The two rows made above are empty until now. The panels opened from them go on the canvas
    // and not in the mode panel, so they can cover the whole screen.
    ComposeDashboardDevices(world, *canvas, *tiles, *devices, *caller);

    // The caller gets direct hold of these objects. The wait and progress cards, the mode panel
    // and the offline badge are not among them; they are switched by the listeners below.
    caller->serverLoadingPanel = busy;
    caller->errorText = error_text;
    caller->offlineSignInButton = &offline->GetGameObject();
    caller->logInButton = &sign_in->GetGameObject();
    caller->checklist = checklist;
    caller->percentageText = progress;
    caller->welcomeUserText = welcome;

    // Failed sign-ins, above the cards until the next attempt.
    auto* receiver = world.CreateGameObject("Error Receiver")->AddComponent<ErrorReceiver>();
    auto* failed = SignInNotice<LoginFailedError>(world, "Login Failed Panel", *user,
                                                  ComposedCaption::LoginFailed);
    // The two login notices share one class, and this text is what tells a failure from a
    // cancelled attempt.
    failed->errorStatus = "LOGIN_FAILED";
    auto* cancelled = SignInNotice<LoginFailedError>(world, "Login Cancelled Panel", *user,
                                                     ComposedCaption::LoginCancelled);
    cancelled->errorStatus = "LOGIN_CANCELLED";
    auto* network =
        SignInNotice<NetworkError>(world, "No Internet Panel", *user, ComposedCaption::NoInternet);
    auto* maintenance = SignInNotice<ServerMaintenanceError>(
        world, "Maintenance Error Panel", *user, ComposedCaption::UnderMaintenance);
    // The receiver reaches the notices through this list, so a notice left out of it would not be
    // told of any error.
    receiver->_observers = {failed, cancelled, network, maintenance};
    std::vector<engine::Handle<engine::GameObject>> notices;
    // Built from the receiver's own list, so that a notice added there is also hidden with the
    // others.
    for (const engine::Handle<ErrorObserver>& observer : receiver->_observers)
        notices.emplace_back(&observer->GetGameObject());

    engine::Handle<AndroidSignInCaller> self(caller);
    engine::Handle<engine::GameObject> sign_in_object(&sign_in->GetGameObject());
    engine::Handle<engine::GameObject> mode_object(mode_panel);
    engine::Handle<engine::GameObject> checklist_object(checklist);
    engine::Handle<engine::GameObject> wait_object(wait);
    engine::Handle<engine::GameObject> progress_object(progress_card);
    engine::Handle<engine::GameObject> error_object(error_panel);
    engine::Handle<engine::GameObject> badge_object(badge);
    engine::Handle<engine::GameObject> sign_out_object(&sign_out->GetGameObject());
    // Takes a copy of the list, because the lambda goes into two listeners that outlive the local
    // vector.
    auto hide_notices = [notices] {
        for (const auto& notice : notices)
            SetShown(notice, false);
    };

    retry->onClick.AddListener([self, error_object] {
        // The card goes while the service is checked again; a failure shows it anew.
        SetShown(error_object, false);
        if (self)
            self->RetryConnecting();
    });
    // Switches nothing on the screen itself. The cards change when the caller raises
    // onOfflineMode.
    offline->onClick.AddListener([self] {
        if (self)
            self->DoOfflineSignIn();
    });
    // The browser opens: the screen says so and waits, until the sign-in returns or is cancelled.
    sign_in->onClick.AddListener(
        [self, hide_notices, sign_in_object, checklist_object, wait_object] {
            // Clears the notice of the attempt before, so that it does not stand over a new one.
            hide_notices();
            SetShown(sign_in_object, false);
            SetShown(checklist_object, false);
            // The wait card is up before the sign-in starts. If the attempt fails during the call
            // itself, onLoginFailed then finds the card and hides it; shown afterwards, it would
            // cover the sign-in card for good.
            SetShown(wait_object, true);
            if (self)
                self->TryToSignIn();
        });
    // Asks the sign-in service to stop and leaves the cards alone. The wait card goes away with
    // the event that ends the attempt.
    cancel->onClick.AddListener([] { engine::Services::SignIn().Cancel(); });
    sign_out->onClick.AddListener([self] {
        if (self)
            self->SignOut();
    });
    // A successful login is not the end of signing in. The progress card takes over here and stays
    // until onFirebaseSetupFinished or a failure.
    caller->onLoginSuccess.AddListener([wait_object, progress_object] {
        SetShown(wait_object, false);
        SetShown(progress_object, true);
    });
    caller->onLoginFailed.AddListener(
        [sign_in_object, checklist_object, wait_object, progress_object] {
            // An attempt can fail while the browser is open or later during the exchange, so both
            // cards are hidden, whichever of them is showing.
            SetShown(wait_object, false);
            SetShown(progress_object, false);
            SetShown(sign_in_object, true);
            SetShown(checklist_object, true);
        });
    // One greeting: "Hello, NAME" over the modes once signed in.
    caller->onFirebaseSetupFinished.AddListener([self, hide_notices, sign_in_object,
                                                 checklist_object, wait_object, progress_object,
                                                 mode_object, badge_object, sign_out_object] {
        hide_notices();
        // Puts away whatever a signing-in or offline state may have left, including the offline
        // badge, before the modes appear.
        for (const auto* object :
             {&sign_in_object, &checklist_object, &wait_object, &progress_object, &badge_object})
            SetShown(*object, false);
        // Needed because offline mode hides this button when no session is stored.
        SetShown(sign_out_object, true);
        SetShown(mode_object, true);
        if (self)
            self->WelcomeTheUser();
    });
    // Offline, the service's card gives way to the modes, marked offline; the stored name is
    // greeted, and a stored session can still be signed out of.
    caller->onOfflineMode.AddListener(
        [self, error_object, mode_object, badge_object, sign_out_object] {
            SetShown(error_object, false);
            SetShown(badge_object, true);
            // Passes the stored flag on as the visibility, so without a stored session the button
            // is hidden and there is nothing to sign out of.
            SetShown(sign_out_object, engine::PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
            SetShown(mode_object, true);
            // With no stored name the greeting is left as it is, which is empty on a screen where
            // nobody has been greeted yet.
            if (self && !engine::PlayerPrefs::GetString(PrefsKey::AccountDisplayName).empty())
                self->WelcomeTheUser();
        });
    // Signed out: back to signing in, or to checking the service when it was not reached.
    caller->onSignedOut.AddListener([self, mode_object, badge_object, checklist_object] {
        SetShown(mode_object, false);
        SetShown(badge_object, false);
        // The modes and the badge are hidden by now, even when the caller is gone; what follows
        // needs the caller.
        if (!self)
            return;
        if (self->isConnectedToOrvanalab)
            SetShown(checklist_object, true);
        // Runs in both cases. If the service had been reached, the checklist is already back while
        // the check runs again; otherwise the check decides what is shown next.
        self->RetryConnecting();
    });
    ComposeNotificationPanel(world, true);
}

// A bare screen with one text and one button. It uses LoginGoogle in place of the dashboard's
// caller and has no cards or states to switch.
void ComposeLoginGoogleScreen(engine::World& world) {
    ComposeCommon(world);
    engine::GameObject* canvas = world.CreateGameObject("Login Google Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::Text* log = Label(world, "Log Text", *canvas, "");
    // The login component shares the object of the text, which it is also given as the place for
    // its output.
    auto* login = log->GetGameObject().AddComponent<LoginGoogle>();
    login->textMesh = log;
    login->webClientId = ViewerSettings::Current().googleClientId;
    engine::Handle<LoginGoogle> self(login);
    AddButton(world, DashboardObjectNames::SignInButton, *canvas, ComposedCaption::SignIn)
        ->onClick.AddListener([self] {
            if (self)
                self->SignIn();
        });
}

// Stores the composers under their names; no screen is built until the world asks for one. It has
// to run after the browsing composer has registered its galleries, because the loop at the end
// fills in just the names that are still free.
void RegisterAccountScreens(engine::World& world) {
    world.RegisterScreen(std::string(kBootScreen), ComposeBootScreen);
    world.RegisterScreen("Dashboard", ComposeDashboardScreen);
    world.RegisterScreen(std::string(kLoginGoogleScreen), ComposeLoginGoogleScreen);
    // The gallery's list loads wait while the refresher fetches a token.
    TokenRefreshGate::SetProbe(world, [] {
        // Looked up at each probe and not captured, so a refresher created after registration is
        // noticed. Without a refresher the answer is false and the lists do not wait.
        TokenRefresher* refresher = TokenRefresher::Instance();
        return refresher && refresher->FetchingToken.load();
    });
    // The browsing composer carries the gallery's session itself; without one, a gallery of the
    // session objects alone.
    for (const char* gallery : {"Gallery", "Gallery New"}) {
        // A name that already has a composer keeps it. Registering regardless would put the bare
        // session in place of the full gallery.
        if (world.ScreenComposer(gallery))
            continue;
        world.RegisterScreen(gallery, [](engine::World& w) {
            ComposeCommon(w);
            ComposeGallerySession(w, nullptr);
        });
    }
}

}  // namespace orvana
