// The four viewer screens. They are composed by one function; what differs between them is one
// row of kViewerScreens.
#pragma once

#include <array>
#include <string_view>

namespace engine {
class World;
}

namespace orvana {

// How the view follows the student's head on a viewer screen.
enum class RotationMethod {
    FromPreference,   // chosen on the screen from "CurrentSceneLoader"
    HeadsetTracking,  // the headset kit turns the view
    Gyroscope,        // the phone's gyroscope turns the view
    Touch,            // dragging turns the view
};

struct ViewerScreen {
    std::string_view name;
    RotationMethod rotation;
};

inline constexpr std::array<ViewerScreen, 4> kViewerScreens = {{
    {"SceneLoader", RotationMethod::FromPreference},
    {"SceneLoader360", RotationMethod::Gyroscope},
    {"SceneLoaderNonGyro", RotationMethod::Touch},
    {"VRSceneLoader", RotationMethod::HeadsetTracking},
}};

// Names of the composed objects other code and tests look up.
struct ViewerObjectNames {
    static constexpr std::string_view Player = "Player";  // also its tag
    static constexpr std::string_view Light = "Directional Light";
    static constexpr std::string_view LoadingPanel = "Loading Panel";
    static constexpr std::string_view SceneLoader = "Scene Loader";
    static constexpr std::string_view SkyLoader = "Sky Loader";
    static constexpr std::string_view QuizLoader = "Quiz Loader";
    static constexpr std::string_view Music = "BGM Music";
    static constexpr std::string_view GallerySphere = "Gallery Sphere";
    static constexpr std::string_view ObjectContainer = "Orvana Object Container";
    static constexpr std::string_view InteractionContainer = "Interaction Object Container";
    static constexpr std::string_view GroundMenu = "Ground Menu";
    static constexpr std::string_view ExitItem = "Exit Application";
};

// Builds the objects of one viewer screen.
void ComposeViewerScreen(engine::World& world, const ViewerScreen& screen);
// Registers a composer for every row of kViewerScreens.
void RegisterViewerScreens(engine::World& world);

}  // namespace orvana
