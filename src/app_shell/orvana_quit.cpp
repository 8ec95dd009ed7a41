// Quitting goes through the world, so every live component sees OnApplicationQuit first.
#include "src/app_shell/orvana_quit.h"

#include "engine/core/world.h"

namespace orvana {

void OrvanaQuit::Update() {
    engine::World& world = GetWorld();
    if (!world.GetInput().GetKeyDown("escape") || world.QuitRequested())
        return;
    LeaveThrough(beforeLeaving, [&world] {
        if (!world.QuitRequested())
            world.Quit();
    });
}

}  // namespace orvana
