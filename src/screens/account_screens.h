// The account screens: "Boot", the first screen, which only decides where to go; "Dashboard",
// the sign-in screen; and the gallery's session objects, which the gallery's composer adds.
#pragma once

#include <string_view>

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace orvana {

class GoogleStateController;

struct DashboardObjectNames {
    static constexpr std::string_view SignInButton = "Sign In Button";
    static constexpr std::string_view OfflineButton = "Offline Button";
    static constexpr std::string_view RetryButton = "Retry Button";
    static constexpr std::string_view VrModeButton = "VR Mode Button";
    static constexpr std::string_view GyroModeButton = "Gyro Mode Button";
    static constexpr std::string_view TouchModeButton = "Touch Mode Button";
    static constexpr std::string_view SignOutButton = "Sign Out Button";
    static constexpr std::string_view ErrorText = "Error Text";
    static constexpr std::string_view ProgressText = "Progress Text";
};

// The name of the first screen the viewer opens.
inline constexpr std::string_view kBootScreen = "Boot";

void ComposeBootScreen(engine::World& world);
void ComposeDashboardScreen(engine::World& world);
// The session objects of the gallery: the token refresher, the session controller with the
// profile panel and its sign-out and refresh buttons, the error receiver with the expired-session
// and network panels, and the notification panel. The gallery's composer adds its lists through
// the controller's `lists` hooks and may hand it its own panels.
GoogleStateController* ComposeGallerySession(engine::World& world);

// Registers "Boot" and "Dashboard", and a gallery of session objects only when no other
// composer registered "Gallery".
void RegisterAccountScreens(engine::World& world);

}  // namespace orvana
