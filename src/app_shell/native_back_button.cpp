// Reads the app button's edge, so holding the button acts once.
#include "src/app_shell/native_back_button.h"

#include "engine/core/world.h"

namespace orvana {

void NativeBackButton::Update() {
    engine::World& world = GetWorld();
    if (!world.GetInput().GetAppButtonDown())
        return;
    LeaveThrough(beforeLeaving, [&world, quit = action == Action::EXIT_APPLICATION] {
        if (!quit)
            world.LoadScene("Gallery");
        else if (!world.QuitRequested())
            world.Quit();
    });
}

}  // namespace orvana
