// Reads the app button's edge, so holding the button acts once.
#include "src/app_shell/native_back_button.h"

#include "engine/core/world.h"

namespace orvana {

void NativeBackButton::Update() {
    engine::World& world = GetWorld();
    if (!world.GetInput().GetAppButtonDown())
        return;
    if (action == Action::EXIT_APPLICATION) {
        if (!world.QuitRequested())
            world.Quit();
    } else {
        world.LoadScene("Gallery");
    }
}

}  // namespace orvana
