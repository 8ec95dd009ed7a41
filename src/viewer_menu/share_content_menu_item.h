// The ground menu's share item: one click per visit (its button locks) hands out the open
// scene's shared link, built from the scene the gallery chose.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/app_shell/ground_menu_item.h"

namespace orvana {

class ShareContentMenuItem : public GroundMenuItemLeaf {
public:
    // The item's own button; the one on its object when not set.
    engine::Handle<engine::Button> button;

    void Awake() override;
    void OnClick() override { HandleClick(); }
    // Locks the button and raises Shared() with the link of the scene on screen (nothing when
    // the chosen scene's values do not make a link).
    void HandleClick();

    // The links handed out, for the device's share sheet (the driver reports them).
    static engine::Event<const std::string&>& Shared();
};

}  // namespace orvana
