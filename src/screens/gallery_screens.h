// The browsing screens. "Gallery New" is the gallery layout: swiped pages of classrooms, a
// classroom's scenes, the user's own scenes and the demo scenes, the digit-box join, the
// shared-link tile and the scene preview with its viewing mode. "Gallery" is the list layout:
// paged lists of classrooms, of a classroom's scenes and of the user's own scenes, the keypad
// join with its confirmation question, and scenes that start the viewer at once.
#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace orvana {

struct GalleryScreenNames {
    static constexpr std::string_view GalleryLayout = "Gallery New";
    static constexpr std::string_view ClassroomPanel = "Classroom Panel";
    static constexpr std::string_view ClassroomScenePanel = "Classroom Scene Panel";
    static constexpr std::string_view OwnScenePanel = "Own Scene Panel";
    static constexpr std::string_view DemoScenePanel = "Demo Scene Panel";
    static constexpr std::string_view JoinPanel = "Join Panel";
    static constexpr std::string_view Preview = "Scene Preview";
    static constexpr std::string_view ListLayout = "Gallery";
    static constexpr std::string_view ClassroomListPanel = "Classroom List Panel";
    static constexpr std::string_view ClassroomSceneListPanel = "Classroom Scene List Panel";
    static constexpr std::string_view OwnSceneListPanel = "Own Scene List Panel";
};

// Templates of gallery pages and items, and of the shared-link column and tile.
void RegisterGalleryTemplates(engine::World& world);
void ComposeGalleryLayoutScreen(engine::World& world);
void ComposeListLayoutScreen(engine::World& world);
void RegisterGalleryScreens(engine::World& world);

}  // namespace orvana
