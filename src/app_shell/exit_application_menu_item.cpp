// Quitting from the ground menu.
#include "src/app_shell/exit_application_menu_item.h"

#include "engine/core/world.h"

namespace orvana {

void ExitApplicationMenuItem::OnClick() {
    Unsubscribe();
    engine::World& world = GetWorld();
    if (!world.QuitRequested())
        world.Quit();
}

}  // namespace orvana
