// Parts that several screens compose alike: the application shell every screen carries, the
// on-screen diagnostics, the notification panel, the error reporting of the browsing and sign-in
// screens, and the language choice of the sign-in screen and the gallery. Each screen calls the
// ones it holds from its own composer.
#pragma once

#include <string_view>

#include "src/app_shell/native_back_button.h"
#include "src/screens/ui_composition.h"

namespace orvana {

class ErrorContent;
class ErrorReceiver;
class LanguageSetting;
class TextLocalizationManager;

// Names of the composed objects other code and tests look up.
struct ScreenPartNames {
    static constexpr std::string_view MainThreadQueue = "Main Thread Queue";
    static constexpr std::string_view Analytics = "Analytics";
    static constexpr std::string_view NativeDialog = "AndroidDialog";
    static constexpr std::string_view AppSettings = "AppSettings";
    static constexpr std::string_view BackKey = "Back Key";
    static constexpr std::string_view AppButton = "App Button";
    static constexpr std::string_view Diagnostics = "Diagnostics Canvas";
    static constexpr std::string_view ErrorReceiver = "Error Receiver";
    static constexpr std::string_view Pointer = "Pointer";
    static constexpr std::string_view NotificationCanvas = "Notification Canvas";
    // The notification panel's templates: the panel with its title and body, the button row,
    // the three button styles and the backdrop.
    static constexpr std::string_view NotificationPanel = "Prefabs/Notification Panel";
    static constexpr std::string_view NotificationButtons = "Prefabs/Notification Buttons";
    static constexpr std::string_view PlaystoreButton = "Prefabs/Notification Button Playstore";
    static constexpr std::string_view PrimaryButton = "Prefabs/Notification Button Primary";
    static constexpr std::string_view SecondaryButton = "Prefabs/Notification Button Secondary";
    static constexpr std::string_view NotificationBackdrop = "Prefabs/Notification Backdrop";
    static constexpr std::string_view LanguageButton = "Language Button";
    static constexpr std::string_view LanguagePanel = "Language Panel";
    static constexpr std::string_view LanguageConfirm = "Language Confirm Button";
    // The panel's choices are named after their language: "Language English"...
    static constexpr std::string_view LanguageChoicePrefix = "Language ";
};

// The main-thread queue, analytics, the native dialog and the app settings (single instances
// that stay for the run; the first start stores "IsVRMode" false), the back key that quits, and
// the headset's app button doing `appButton`, the pointer (clicks, touches and the gaze act on
// what they rest on) and the keyboard's focus (Tab, Enter, the arrows).
void ComposeAppShell(engine::World& world, NativeBackButton::Action appButton);

// A canvas with the debugger and its text view, the log mirror, the frame rate meter and the
// server log poster (which posts nothing by itself); hidden unless the setting
// "showDiagnostics" is on or the student presses F3.
void ComposeDiagnostics(engine::World& world);

// Push messaging and the notification panel on a canvas of their own, over everything composed
// before it: each notification a card (title, body, its buttons in a row, in the three button
// styles) in the middle of the dimmed screen. `showQueued` shows the first queued notification
// when the screen opens. Both the sign-in screen and the gallery carry it.
void ComposeNotificationPanel(engine::World& world, bool showQueued);

// The screen's error receiver; the screen adds its observers to `_observers`.
ErrorReceiver* ComposeErrorReceiver(engine::World& world);

// A hidden panel named `name` under `parent` with a text for the error message; observers show
// it with ErrorContent::Enable(text).
ErrorContent* ComposeErrorContent(engine::World& world, std::string_view name,
                                  engine::GameObject* parent = nullptr);

// A styled text (ui_composition.h) of `size` that follows the screen's language.
engine::Text* LocalizedText(engine::World& world, std::string_view name, engine::GameObject& parent,
                            std::string_view source, screens::TextRole role, engine::Vector2 size,
                            engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A styled button of `size` whose caption follows the screen's language.
engine::Button* LocalizedButton(engine::World& world, std::string_view name,
                                engine::GameObject& parent, std::string_view caption,
                                screens::ButtonLook look, engine::Vector2 size, bool active = true);

// The language choice: a button that opens it ("Language Button", placed by the screen) and its
// panel over `canvas`, one choice per language (the stored one marked) and Confirm, which applies
// and stores the chosen language, closes the panel and shows `userPanel` and `logo` again (the
// panel hides them while it is open). With `openAtFirstStart` the panel opens at once when no
// language is stored yet.
struct LanguageChoice {
    LanguageSetting* setting = nullptr;
    engine::GameObject* opener = nullptr;
    engine::GameObject* panel = nullptr;
};
LanguageChoice ComposeLanguageChoice(engine::World& world, engine::GameObject& canvas,
                                     TextLocalizationManager& manager,
                                     engine::GameObject* userPanel, engine::GameObject* logo,
                                     bool openAtFirstStart);

}  // namespace orvana
