// The viewer's menu items that lead back to browsing: the gallery item (once the visit's
// statistics are put together), the sliding menu button and the gallery blocker switch. The
// share item has its own file (share_content_menu_item.h).
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/app_shell/scene_data_menu_item.h"

namespace orvana {

class GoToGalleryMenuItem : public SceneDataMenuItem {
public:
    // The screen it opens: the gallery, as every other way back from the viewer.
    static constexpr std::string_view kGalleryScreen = "Gallery";

    // Removes the subscription, closes the menu when set to, turns the screen to portrait and
    // opens the gallery.
    void OnClick() override;
};

class MenuButton : public engine::Component {
public:
    engine::Handle<engine::GameObject> mainPanel;
    float easing = 0.5f;
    engine::Handle<engine::GameObject> slideTarget;
    engine::Handle<engine::GameObject> originalTarget;
    bool isSubPanelOpen = false;

    // Opens or closes: moves the button to the slide target or back to the original place.
    void OpenMenu();

private:
    engine::TaskId move_ = 0;
};

class AdditionalMenuHandler : public engine::Component {
public:
    engine::Handle<engine::GameObject> galleryBlocker;

    // Hides the blocker when it is shown, shows it otherwise.
    void DisableGalleryBlocker();
};

}  // namespace orvana
