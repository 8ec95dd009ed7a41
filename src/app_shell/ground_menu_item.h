// The items of the viewer's ground menu: every item has a label that shows while the pointer
// rests on it and an OnClick(); a leaf is an item that acts. The quit item builds on the leaf;
// the menu itself and its branches join with the ground menu.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"

namespace orvana {

class GroundMenuItem : public engine::Component {
public:
    // The item's label: its first text among its descendants, found by Init().
    engine::Handle<engine::Text> popupTextComponent;

    // Finds the label.
    virtual void Init();
    // The item's action; nothing in the base.
    virtual void OnClick() {}
};

class GroundMenuItemLeaf : public GroundMenuItem {
public:
    // The menu closes after the leaf's action when set.
    bool closeMenuAfterClicked = false;
};

}  // namespace orvana
