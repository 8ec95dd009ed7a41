#include "src/screens/viewer_network.h"

#include "src/account/network_connection_info.h"
#include "src/screens/ui_composition.h"

namespace orvana {

void ComposeNetworkConnectionInfo(engine::World& world, engine::GameObject& parent) {
    engine::GameObject* display =
        screens::UiObject(world, NetworkConnectionInfoUI::kObjectName, parent);
    auto* info = display->AddComponent<NetworkConnectionInfoUI>();
    info->downloadSpeedText = screens::Label(world, "Download Speed Text", *display, "");
    engine::Text* warning = screens::Label(world, "Warning Speed Text", *display, "");
    warning->SetEnabled(false);
    info->warningSpeedText = warning;
    info->lowSpeedWarning = "Your internet connection is slow";
    info->unstableSpeedWarning = "Your internet connection is unstable";
}

}  // namespace orvana
