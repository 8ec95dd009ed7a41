// The sign-in screen's objects: the panels of the server check, the sign-in button, the mode
// panel (its device pieces are in account_devices.cpp), the error panels and their observers, all
// wired to AndroidSignInCaller's screen events.
#include "src/screens/account_screens.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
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
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/analytics_object.h"
#include "src/gallery/browsing_lists.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_data.h"
#include "src/localization/text_localization_manager.h"
#include "src/screens/account_devices.h"
#include "src/screens/screen_parts.h"
#include "src/screens/ui_composition.h"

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
    Label(world, "Label", *object, caption)
        ->GetGameObject()
        .AddComponent<RuntimeTextLocalization>();
    return object->AddComponent<engine::Button>();
}

// The application shell (queue, analytics, dialog, settings, quit controls) and translations
// every account screen carries; the headset's app button quits from here.
void ComposeCommon(engine::World& world) {
    ComposeAppShell(world, NativeBackButton::Action::EXIT_APPLICATION);
    world.CreateGameObject("Localization")
        ->AddComponent<TextLocalizationManager>()
        ->PopulateTextComponent(SharedTranslationTables());
}

template <class Observer>
Observer* ErrorPanel(engine::World& world, std::string_view name, engine::GameObject& parent,
                     std::string_view text) {
    engine::GameObject* panel = UiObject(world, name, parent, false);
    Label(world, "Text", *panel, text);
    PlaceControl(panel, 0, 220, 800, 60);
    return panel->AddComponent<Observer>();
}

void Show(engine::GameObject* object, bool active) {
    if (object)
        object->SetActive(active);
}

// The version check with its update dialogs, and the maintenance panel fed by the status check.
void ComposeServiceChecks(engine::World& world, engine::GameObject& canvas) {
    auto* checker = world.CreateGameObject("Version Checker")->AddComponent<VersionChecker>();
    checker->device = ViewerSettings::Current().viewerDevice;
    checker->packageId = ViewerSettings::Current().storePackageId;
    engine::Handle<VersionChecker> version(checker);
    // A forced update leaves no way on: the dialog comes back after each visit to the store.
    auto force = std::make_shared<std::function<void()>>();
    *force = [version, weak = std::weak_ptr<std::function<void()>>(force)] {
        AndroidDialog::Show("A new version of Orvana Lab is required. Please update to continue.",
                            AndroidDialog::Option{"Update", [version, weak] {
                                                      if (version)
                                                          version->OpenPlayStore();
                                                      if (auto again = weak.lock())
                                                          (*again)();
                                                  }});
    };
    checker->OnForceUpdate.AddListener([force] { (*force)(); });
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
    panel->AddComponent<MaintenancePanel>();
    // The panel hides itself when the check starts; its message stands beside it on the canvas.
    engine::GameObject* content = UiObject(world, "Maintenance Message", canvas, false);
    auto* error = content->AddComponent<ErrorContent>();
    error->_errorText = Label(world, "Text", *content, "");
    PlaceControl(content, 0, 290, 800, 60);
    panel->GetComponent<MaintenancePanel>()->error = error;
    auto* readiness = world.CreateGameObject("Check Firebase")->AddComponent<CheckFirebase>();
    readiness->statusDownloader = downloader;
}

// The notification panel's templates: the panel with its title and body, the button row, the
// three button styles and the backdrop.
constexpr std::string_view kNotificationPanel = "Prefabs/Notification Panel";
constexpr std::string_view kNotificationButtons = "Prefabs/Notification Buttons";
constexpr std::string_view kPlaystoreButton = "Prefabs/Notification Button Playstore";
constexpr std::string_view kPrimaryButton = "Prefabs/Notification Button Primary";
constexpr std::string_view kSecondaryButton = "Prefabs/Notification Button Secondary";
constexpr std::string_view kNotificationBackdrop = "Prefabs/Notification Backdrop";

engine::GameObject* UiRoot(engine::World& world, std::string_view name) {
    engine::GameObject* root = world.CreateGameObject(std::string(name));
    root->AddComponent<engine::RectTransform>();
    return root;
}

void RegisterNotificationTemplates(engine::World& world) {
    if (world.LoadTemplate(kNotificationPanel))
        return;
    world.RegisterTemplate(std::string(kNotificationPanel), [](engine::World& w) {
        engine::GameObject* panel = UiRoot(w, "Notification Panel");
        auto* content = panel->AddComponent<InAppNotificationComponent>();
        content->titleText = Label(w, "Title", *panel, "");
        content->bodyText = Label(w, "Body", *panel, "");
        auto* tween = panel->AddComponent<InAppNotificationTween>();
        tween->rectTransform = panel->GetComponent<engine::RectTransform>();
        tween->rectTransform->sizeDelta = {600, 400};
        tween->contentSizeFitter = panel->AddComponent<engine::ContentSizeFitter>();
        return panel;
    });
    world.RegisterTemplate(std::string(kNotificationButtons),
                           [](engine::World& w) { return UiRoot(w, "Notification Buttons"); });
    for (std::string_view path : {kPlaystoreButton, kPrimaryButton, kSecondaryButton}) {
        world.RegisterTemplate(std::string(path), [path](engine::World& w) {
            engine::GameObject* button = UiRoot(w, path.substr(path.find('/') + 1));
            auto* action = button->AddComponent<InAppNotificationButtonAction>();
            action->notificationButton = button->AddComponent<engine::Button>();
            action->ButtonName = Label(w, "Label", *button, "");
            return button;
        });
    }
    world.RegisterTemplate(std::string(kNotificationBackdrop),
                           [](engine::World& w) { return UiRoot(w, "Notification Backdrop"); });
}

// Push messaging and the notification panel; `showQueued` shows the first queued notification
// when the screen opens.
void ComposeNotifications(engine::World& world, bool showQueued) {
    RegisterNotificationTemplates(world);
    engine::GameObject* canvas = world.CreateGameObject("Notification Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::GameObject* black = UiObject(world, "Black Panel", *canvas, false);
    auto* ui = canvas->AddComponent<InAppNotificationUI>();
    ui->notificationCanvas = canvas;
    ui->notificationContent = std::string(kNotificationPanel);
    ui->buttonContent = std::string(kNotificationButtons);
    ui->playstoreButton = std::string(kPlaystoreButton);
    ui->primaryButton = std::string(kPrimaryButton);
    ui->secondaryButton = std::string(kSecondaryButton);
    ui->backdrop = std::string(kNotificationBackdrop);
    ui->blackPanel = black;
    ui->showOnStart = showQueued;
    world.CreateGameObject("Firebase Cloud Messaging")->AddComponent<FirebaseCloudMessaging>();
}

}  // namespace

void ComposeBootScreen(engine::World& world) {
    world.CreateGameObject("Should Login")->AddComponent<ShouldLogin>();
}

void ComposeDashboardScreen(engine::World& world) {
    ComposeCommon(world);
    engine::GameObject* canvas = world.CreateGameObject("Dashboard Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;

    auto* caller = world.CreateGameObject("Sign In Caller")->AddComponent<AndroidSignInCaller>();
    caller->webClientId = ViewerSettings::Current().googleClientId;

    // Laid out for a 1280 x 720 window: the server check's texts and buttons in the middle
    // column, the mode panel over the whole canvas.
    engine::GameObject* busy = UiObject(world, "Server Loading Panel", *canvas, false);
    Label(world, "Text", *busy, "Connecting to Orvana Lab...");
    PlaceControl(busy, 0, 0, 800, 60);
    engine::GameObject* error_panel = UiObject(world, "Error Panel", *canvas, false);
    Place(error_panel, 0, 80, 800, 160);
    engine::Text* error_text = Label(world, DashboardObjectNames::ErrorText, *error_panel, "");
    Place(&error_text->GetGameObject(), 0, 40, 760, 60);
    engine::Button* retry =
        AddButton(world, DashboardObjectNames::RetryButton, *error_panel, ComposedCaption::Retry);
    PlaceControl(&retry->GetGameObject(), 0, -40, 260, 60);
    engine::Button* offline = AddButton(world, DashboardObjectNames::OfflineButton, *canvas,
                                        ComposedCaption::Offline, false);
    PlaceControl(&offline->GetGameObject(), 0, -100, 260, 60);
    engine::Button* sign_in = AddButton(world, DashboardObjectNames::SignInButton, *canvas,
                                        ComposedCaption::SignIn, false);
    PlaceControl(&sign_in->GetGameObject(), 0, 0, 260, 70);
    engine::GameObject* checklist =
        Place(UiObject(world, "Checklist", *canvas, false), 0, 150, 600, 100);
    engine::Text* progress = Label(world, DashboardObjectNames::ProgressText, *canvas, "0%");
    Place(&progress->GetGameObject(), 0, -90, 200, 40);
    progress->GetGameObject().SetActive(false);

    engine::GameObject* mode_panel =
        Place(UiObject(world, "Mode Panel", *canvas, false), 0, 0, 1200, 680);
    engine::Text* welcome = Label(world, "Welcome Text", *mode_panel, "");
    Place(&welcome->GetGameObject(), 0, 280, 900, 40);
    engine::Text* welcome_name = Label(world, "Welcome Username", *mode_panel, "");
    Place(&welcome_name->GetGameObject(), 0, 235, 900, 40);
    engine::Button* sign_out = AddButton(world, DashboardObjectNames::SignOutButton, *mode_panel,
                                         ComposedCaption::SignOut);
    PlaceControl(&sign_out->GetGameObject(), 0, -270, 260, 50);
    ComposeDashboardDevices(world, *canvas, *mode_panel, *caller);
    engine::GameObject* instruction = UiObject(world, "Phone Instruction Panel", *canvas, false);
    Label(world, "Text", *instruction, "Put your phone into the headset");
    PlaceControl(instruction, 0, 0, 900, 120);

    caller->serverLoadingPanel = busy;
    caller->errorText = error_text;
    caller->offlineSignInButton = &offline->GetGameObject();
    caller->logInButton = &sign_in->GetGameObject();
    caller->checklist = checklist;
    caller->percentageText = progress;
    caller->phoneInstructionPanel = instruction;
    caller->welcomeUserText = welcome;
    caller->welcomeUsername = welcome_name;

    auto* receiver = world.CreateGameObject("Error Receiver")->AddComponent<ErrorReceiver>();
    auto* failed =
        ErrorPanel<LoginFailedError>(world, "Login Failed Panel", *canvas, "Login Failed");
    failed->errorStatus = "LOGIN_FAILED";
    auto* cancelled =
        ErrorPanel<LoginFailedError>(world, "Login Cancelled Panel", *canvas, "Login Cancelled");
    cancelled->errorStatus = "LOGIN_CANCELLED";
    auto* network =
        ErrorPanel<NetworkError>(world, "No Internet Panel", *canvas, "No Internet Connection");
    auto* maintenance = ErrorPanel<ServerMaintenanceError>(world, "Maintenance Error Panel",
                                                           *canvas, "Under maintenance");
    receiver->_observers = {failed, cancelled, network, maintenance};

    engine::Handle<AndroidSignInCaller> self(caller);
    engine::Handle<engine::GameObject> sign_in_object(&sign_in->GetGameObject());
    engine::Handle<engine::GameObject> mode_object(mode_panel);
    engine::Handle<engine::GameObject> checklist_object(checklist);
    engine::Handle<engine::GameObject> offline_object(&offline->GetGameObject());
    engine::Handle<engine::GameObject> progress_object(&progress->GetGameObject());

    retry->onClick.AddListener([self] {
        if (self)
            self->RetryConnecting();
    });
    offline->onClick.AddListener([self] {
        if (self)
            self->DoOfflineSignIn();
    });
    sign_in->onClick.AddListener([self] {
        if (self)
            self->TryToSignIn();
    });
    sign_out->onClick.AddListener([self] {
        if (self)
            self->SignOut();
    });
    caller->onLoginSuccess.AddListener([sign_in_object, progress_object] {
        Show(sign_in_object.Get(), false);
        Show(progress_object.Get(), true);
    });
    caller->onLoginFailed.AddListener([sign_in_object, progress_object] {
        Show(sign_in_object.Get(), true);
        Show(progress_object.Get(), false);
    });
    caller->onFirebaseSetupFinished.AddListener(
        [self, sign_in_object, checklist_object, mode_object, progress_object] {
            Show(sign_in_object.Get(), false);
            Show(checklist_object.Get(), false);
            Show(progress_object.Get(), false);
            Show(mode_object.Get(), true);
            if (self) {
                self->WelcomeTheUser();
                self->WelcomeTheUserRichText();
            }
        });
    // Offline, the server check's error gives way to the mode choice.
    engine::Handle<engine::GameObject> error_object(error_panel);
    caller->onOfflineMode.AddListener([offline_object, mode_object, error_object] {
        Show(offline_object.Get(), false);
        Show(error_object.Get(), false);
        Show(mode_object.Get(), true);
    });
    caller->onSignedOut.AddListener([sign_in_object, mode_object] {
        Show(mode_object.Get(), false);
        Show(sign_in_object.Get(), true);
    });
    ComposeServiceChecks(world, *canvas);
    ComposeNotifications(world, true);
}

GoogleStateController* ComposeGallerySession(engine::World& world, BrowsingLists* lists) {
    engine::GameObject* root = world.CreateGameObject("Gallery Session");
    world.CreateGameObject("Token Refresher", &root->GetTransform())
        ->AddComponent<TokenRefresher>();

    engine::GameObject* canvas = world.CreateGameObject("Gallery Session Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    auto* controller = root->AddComponent<GoogleStateController>();
    controller->leftPanel = UiObject(world, "Left Panel", *canvas, false);
    // The lists' canvas is the gallery's middle panel: shown while signed in, hidden at sign-out.
    controller->middlePanel =
        lists ? &lists->GetGameObject() : UiObject(world, "Middle Panel", *canvas, false);
    controller->rightPanel = UiObject(world, "Right Panel", *canvas, false);
    controller->backgroundImage = UiObject(world, "Background Image", *canvas, false);
    engine::GameObject* profile = UiObject(world, "Profile Panel", *canvas, false);
    controller->profilePanel = profile;
    controller->profileImage =
        UiObject(world, "Profile Image", *profile, false)->AddComponent<engine::Image>();
    controller->nameText = Label(world, "Name Text", *profile, "");
    engine::Handle<GoogleStateController> self(controller);
    AddButton(world, "Gallery Sign Out Button", *profile, ComposedCaption::SignOut)
        ->onClick.AddListener([self] {
            if (self)
                self->DoGoogleSignOut();
        });
    AddButton(world, "Refresh Button", *profile, ComposedCaption::Refresh)
        ->onClick.AddListener([self] {
            if (self)
                self->Refresh();
        });
    if (lists) {
        // The session loads the lists once it knows the user is signed in.
        lists->loadOnStart = false;
        engine::Handle<BrowsingLists> l(lists);
        auto call = [l](void (BrowsingLists::*operation)()) {
            return [l, operation] {
                if (BrowsingLists* live = l.Get())
                    (live->*operation)();
            };
        };
        controller->lists.loadSceneList = call(&BrowsingLists::RefreshSceneLists);
        controller->lists.stopSceneList = call(&BrowsingLists::StopSceneLists);
        controller->lists.loadClassroomList = call(&BrowsingLists::RefreshClassroomList);
        controller->lists.stopClassroomList = call(&BrowsingLists::StopClassroomList);
        controller->lists.clearListViews = {call(&BrowsingLists::ClearListViews)};
        controller->lists.resetPageControllers = {call(&BrowsingLists::ResetPageControllers)};
    }

    // One receiver a screen: the session's observers join the one the lists report to.
    auto* receiver = world.FindObjectOfType<ErrorReceiver>();
    if (!receiver)
        receiver = world.CreateGameObject("Error Receiver")->AddComponent<ErrorReceiver>();
    auto* expired = ErrorPanel<SessionExpiredError>(
        world, "Session Expired Panel", *canvas, "Your session has expired. Please sign in again.");
    auto* network =
        ErrorPanel<NetworkError>(world, "No Internet Panel", *canvas, "No Internet Connection");
    receiver->_observers.emplace_back(expired);
    receiver->_observers.emplace_back(network);
    ComposeNotifications(world, true);
    return controller;
}

void ComposeLoginGoogleScreen(engine::World& world) {
    ComposeCommon(world);
    engine::GameObject* canvas = world.CreateGameObject("Login Google Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::Text* log = Label(world, "Log Text", *canvas, "");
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

void RegisterAccountScreens(engine::World& world) {
    world.RegisterScreen(std::string(kBootScreen), ComposeBootScreen);
    world.RegisterScreen("Dashboard", ComposeDashboardScreen);
    world.RegisterScreen(std::string(kLoginGoogleScreen), ComposeLoginGoogleScreen);
    // The gallery's list loads wait while the refresher fetches a token.
    TokenRefreshGate::SetProbe(world, [] {
        TokenRefresher* refresher = TokenRefresher::Instance();
        return refresher && refresher->FetchingToken.load();
    });
    bool composed = false;
    for (const char* gallery : {"Gallery", "Gallery New"}) {
        engine::World::Composer browsing = world.ScreenComposer(gallery);
        if (!browsing)
            continue;
        composed = true;
        // The browsing composer builds the lists; the session decides whether they load and adds
        // the profile, refresh and sign-out, the token refresher and the notification panel.
        world.RegisterScreen(gallery, [browsing](engine::World& w) {
            browsing(w);
            ComposeGallerySession(w, BrowsingLists::Find(w));
        });
    }
    if (!composed) {
        world.RegisterScreen("Gallery", [](engine::World& w) {
            ComposeCommon(w);
            ComposeGallerySession(w, nullptr);
        });
    }
}

}  // namespace orvana
