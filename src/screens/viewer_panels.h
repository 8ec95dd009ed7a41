// The viewer screen's interaction panels and the managers behind them: the portal manager with
// its confirmation, not-downloaded and failure panels, and the popup facade, which takes the
// scene's info popups once the load chain has placed them.
#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace orvana {

class LoadAssetsFromPersistenceFile;

struct ViewerPanelNames {
    static constexpr std::string_view Confirmation = "Portal Confirmation Panel";
    static constexpr std::string_view NotDownloaded = "Portal Error Panel";
    static constexpr std::string_view Failed = "Portal Failed Panel";
    // The failure panel's text, translated.
    static constexpr std::string_view FailedMessage = "Error communicating with server.";
};

// Builds those objects and wires them to the load driver's completion.
void ComposeViewerPanels(engine::World& world, LoadAssetsFromPersistenceFile& loader);

}  // namespace orvana
