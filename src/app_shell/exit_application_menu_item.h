// The ground menu's quit item. Quitting waits for the visit's statistics: Register() ties
// OnClick() to the event raised once they were posted, and OnClick() quits.
#pragma once

#include "src/app_shell/scene_data_menu_item.h"

namespace orvana {

class ExitApplicationMenuItem : public SceneDataMenuItem {
public:
    // Removes the subscription and quits the application.
    void OnClick() override;
};

}  // namespace orvana
