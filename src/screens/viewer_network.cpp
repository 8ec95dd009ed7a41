// The speed line and its warning sit below the loading rings; the warning texts are given in
// English and translated when the display starts.
#include "src/screens/viewer_network.h"

#include "src/account/network_connection_info.h"
#include "src/screens/ui_composition.h"

namespace orvana {

void ComposeNetworkConnectionInfo(engine::World& world, engine::GameObject& parent) {
    // Below the loading rings: the speed, and under it the warning.
    engine::GameObject* display =
        screens::UiObject(world, NetworkConnectionInfoUI::kObjectName, parent);
    screens::Place(display, 0, -160, 500, 56);
    auto* info = display->AddComponent<NetworkConnectionInfoUI>();
    info->downloadSpeedText = screens::Label(world, "Download Speed Text", *display, "");
    screens::Place(&info->downloadSpeedText->GetGameObject(), 0, 14, 500, 24);
    engine::Text* warning = screens::Label(world, "Warning Speed Text", *display, "");
    screens::Place(&warning->GetGameObject(), 0, -14, 500, 24);
    warning->SetEnabled(false);
    info->warningSpeedText = warning;
    info->lowSpeedWarning = "Your internet connection is slow";
    info->unstableSpeedWarning = "Your internet connection is unstable";
}

}  // namespace orvana
