// The viewer's ground menu: a manager on the menu's canvas, a main button (a branch) that opens
// the list of items, and leaves that act (back, quit, and the items whose actions live with
// their owners). Every item has a label that shows while the pointer rests on it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui.h"

namespace orvana {

class GroundMenuAndCanvasManager;

class GroundMenuItem : public engine::Component, public engine::IPointerHoverHandler {
public:
    // The item's label: its first text among its descendants, found by Init().
    engine::Handle<engine::Text> popupTextComponent;

    // Set-up when the item starts.
    void Start() override { Init(); }
    // Finds the label.
    virtual void Init();
    // The item's action; nothing in the base.
    virtual void OnClick() {}

    // The pointer came to rest on the item, or left it (engine/ui/pointer_input.h raises
    // both). A leaf's label shows while it rests.
    void OnPointerEnter() override;
    void OnPointerExit() override;
    bool IsHovered() const { return hovered_; }

protected:
    void ShowLabel(bool shown);

private:
    bool hovered_ = false;
};

// An item that opens sub-items.
class GroundMenuItemBranch : public GroundMenuItem {
public:
    std::vector<engine::Handle<engine::GameObject>> menuItems;
    bool isOpened = false;

    // The label, and the sub-items hidden.
    void Init() override;
    // Opens the sub-items when closed, closes them when open.
    void OnClick() override;
    virtual void CloseMenu();

    // Leaving keeps the label only while the branch is open.
    void OnPointerExit() override;

private:
    void ShowItems(bool shown);
};

// The menu's main button: opens the item list, hides itself and tells the manager.
class MainMenuItem : public GroundMenuItemBranch {
public:
    // The menu manager; found among the ancestors when not set.
    engine::Handle<GroundMenuAndCanvasManager> parent;

    void Init() override;
    void OnClick() override;
};

// An item that acts.
class GroundMenuItemLeaf : public GroundMenuItem {
public:
    // The menu closes after the leaf's action when set.
    bool closeMenuAfterClicked = false;
    // The menu manager among the item's ancestors, found by Init().
    engine::Handle<GroundMenuAndCanvasManager> parent;

    void Init() override;
    // Leaves call it after their own action.
    void PostClickOperation();
};

// Closes the menu and shows the objects it hid (the main button among them).
class BackMenuItem : public GroundMenuItemLeaf {
public:
    std::vector<engine::Handle<engine::GameObject>> activateObjects;

    void OnClick() override;
};

class GroundMenuAndCanvasManager : public engine::Component {
public:
    engine::Handle<engine::GameObject> menuCanvas;
    bool isMainMenuOpened = false;
    // The scene object of the main button.
    engine::Handle<engine::GameObject> mainMenuItem;
    // Raised when an item that leaves the scene was clicked and waits for the visit's
    // statistics; the screen's composition lets the statistics post on it.
    engine::Event<> OnLeaveRequested;

    bool MainMenuOpened() const { return isMainMenuOpened; }
    void ToggleMainMenu() { isMainMenuOpened = !isMainMenuOpened; }
    // Closes the main button's branch and shows the main button again, so the menu can be
    // opened once more after a leaf closed it.
    void CloseMenu();
};

}  // namespace orvana
