// Parts that several screens compose alike: the application shell every screen carries, the
// on-screen diagnostics, and the error reporting of the browsing and sign-in screens. Each screen
// calls the ones it holds from its own composer.
#pragma once

#include <string_view>

#include "src/app_shell/native_back_button.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace orvana {

class ErrorContent;
class ErrorReceiver;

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
    static constexpr std::string_view OverlayPointer = "Overlay Pointer";
};

// The main-thread queue, analytics, the native dialog and the app settings (single instances
// that stay for the run; the first start stores "IsVRMode" false), the back key that quits, and
// the headset's app button doing `appButton`, and taps pressing the overlays' buttons.
void ComposeAppShell(engine::World& world, NativeBackButton::Action appButton);

// A canvas with the debugger and its text view, the log mirror, the frame rate meter and the
// server log poster (which posts nothing by itself); hidden unless the setting
// "showDiagnostics" is on or the student presses F3.
void ComposeDiagnostics(engine::World& world);

// The screen's error receiver; the screen adds its observers to `_observers`.
ErrorReceiver* ComposeErrorReceiver(engine::World& world);

// A hidden panel named `name` under `parent` with a text for the error message; observers show
// it with ErrorContent::Enable(text).
ErrorContent* ComposeErrorContent(engine::World& world, std::string_view name,
                                  engine::GameObject* parent = nullptr);

}  // namespace orvana
