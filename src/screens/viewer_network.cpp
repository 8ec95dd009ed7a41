// The speed line and its warning sit below the loading rings; the warning texts are given in
// English and translated when the display starts.
#include "src/screens/viewer_network.h"

#include "src/account/network_connection_info.h"
#include "src/screens/ui_composition.h"

namespace orvana {

void ComposeNetworkConnectionInfo(engine::World& world, engine::GameObject& parent) {
    // At the foot of the loading card: the speed, and under it the warning.
    constexpr float kWidth = 432, kLine = 24;
    engine::GameObject* display =
        screens::UiObject(world, NetworkConnectionInfoUI::kObjectName, parent);
    screens::Place(display, 0, -150, kWidth, 2 * kLine + 4);
    auto* info = display->AddComponent<NetworkConnectionInfoUI>();
    info->downloadSpeedText =
        screens::StyledText(world, "Download Speed Text", *display, "", screens::TextRole::Caption);
    screens::Place(&info->downloadSpeedText->GetGameObject(), 0, kLine / 2 + 2, kWidth, kLine);
    engine::Text* warning =
        screens::StyledText(world, "Warning Speed Text", *display, "", screens::TextRole::Caption);
    warning->color = engine::ui_style::kWarning;
    screens::Place(&warning->GetGameObject(), 0, -kLine / 2 - 2, kWidth, kLine);
    warning->SetEnabled(false);
    info->warningSpeedText = warning;
    info->lowSpeedWarning = "Your internet connection is slow";
    info->unstableSpeedWarning = "Your internet connection is unstable";
}

}  // namespace orvana
