// The browsing screen "Gallery" in its two layouts, of which GalleryManager shows the one the
// preference "CurrentGalleryScene" names. The gallery layout ("Gallery Canvas"): swiped pages of
// classrooms, a classroom's scenes, the user's own scenes and the demo scenes, the digit-box join,
// the shared-link tile and the scene preview with its viewing mode. The list layout ("List
// Canvas", chosen by "Gallery"): paged lists of classrooms, of a classroom's scenes and of the
// user's own scenes, the keypad join with its confirmation question, and scenes that start the
// viewer at once.
#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace orvana {

struct GalleryScreenNames {
    static constexpr std::string_view Screen = "Gallery";
    // The gallery layout's name in "CurrentGalleryScene", kept as a second name of the screen
    // (stored preferences and scripts open it).
    static constexpr std::string_view OlderName = "Gallery New";
    static constexpr std::string_view Manager = "Gallery Manager";
    static constexpr std::string_view GalleryCanvas = "Gallery Canvas";
    static constexpr std::string_view ListCanvas = "List Canvas";
    static constexpr std::string_view ClassroomPanel = "Classroom Panel";
    static constexpr std::string_view ClassroomScenePanel = "Classroom Scene Panel";
    static constexpr std::string_view OwnScenePanel = "Own Scene Panel";
    static constexpr std::string_view DemoScenePanel = "Demo Scene Panel";
    static constexpr std::string_view JoinPanel = "Join Panel";
    static constexpr std::string_view Preview = "Scene Preview";
    static constexpr std::string_view ClassroomListPanel = "Classroom List Panel";
    static constexpr std::string_view ClassroomSceneListPanel = "Classroom Scene List Panel";
    static constexpr std::string_view OwnSceneListPanel = "Own Scene List Panel";
};

// Templates of gallery pages and items, and of the shared-link column and tile.
void RegisterGalleryTemplates(engine::World& world);
// Both layouts under their GalleryManager, with the lists of the one in use.
void ComposeGalleryScreen(engine::World& world);
void RegisterGalleryScreens(engine::World& world);

}  // namespace orvana
