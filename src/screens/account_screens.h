// The account screens: "Boot", the first screen, which only decides where to go; "Dashboard",
// the sign-in screen; and the gallery's session objects, which the gallery's composer adds.
#pragma once

#include <string_view>

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace orvana {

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

// The busy spinner of the sign-in screen's waiting cards, larger than a list's busy mark.
inline constexpr float kSignInSpinnerSize = 48;

// The name of the first screen the viewer opens.
inline constexpr std::string_view kBootScreen = "Boot";

// The diagnostic sign-in screen: the log mirrored on screen and a bare sign-in button.
inline constexpr std::string_view kLoginGoogleScreen = "Login Google";

void ComposeBootScreen(engine::World& world);
void ComposeLoginGoogleScreen(engine::World& world);
void ComposeDashboardScreen(engine::World& world);
// Registers "Boot", "Dashboard" and "Login Google", and a gallery of session objects only when no
// other composer registered "Gallery" (ComposeGallerySession, gallery_session.h).
void RegisterAccountScreens(engine::World& world);

}  // namespace orvana
