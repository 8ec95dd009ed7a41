// The ground menu's items and its manager: opening and closing the item list, and the labels
// that follow the pointer.
#include "src/app_shell/ground_menu_item.h"

namespace orvana {

void GroundMenuItem::Init() {
    popupTextComponent = GetGameObject().GetComponentInChildren<engine::Text>(true);
}

void GroundMenuItem::OnPointerEnter() {
    hovered_ = true;
    ShowLabel(true);
}

void GroundMenuItem::OnPointerExit() {
    hovered_ = false;
    ShowLabel(false);
}

void GroundMenuItem::ShowLabel(bool shown) {
    // The handle is empty when Init() found no text, so an item without a label still tracks
    // hovering and shows nothing.
    if (engine::Text* label = popupTextComponent.Get())
        label->SetEnabled(shown);
}

void GroundMenuItemBranch::Init() {
    GroundMenuItem::Init();
    // isOpened starts false, so hiding the sub-items here makes the scene agree with the flag and
    // the first click opens them.
    ShowItems(false);
}

void GroundMenuItemBranch::OnClick() {
    isOpened = !isOpened;
    ShowItems(isOpened);
}

void GroundMenuItemBranch::CloseMenu() {
    // Sets the flag instead of flipping it as OnClick() does, so closing a branch that is already
    // closed leaves it closed.
    isOpened = false;
    ShowItems(false);
}

void GroundMenuItemBranch::OnPointerExit() {
    GroundMenuItem::OnPointerExit();
    // The base has just hidden the label; this second call turns it back on when the branch is
    // open.
    ShowLabel(isOpened);
}

void GroundMenuItemBranch::ShowItems(bool shown) {
    for (const auto& item : menuItems) {
        if (engine::GameObject* object = item.Get())
            object->SetActive(shown);
    }
}

void MainMenuItem::Init() {
    GroundMenuItemBranch::Init();
    if (!parent)
        parent = GetGameObject().GetComponentInParent<GroundMenuAndCanvasManager>();
}

void MainMenuItem::OnClick() {
    if (!parent)
        parent = GetGameObject().GetComponentInParent<GroundMenuAndCanvasManager>();
    GroundMenuItemBranch::OnClick();
    // The button hides itself once its list is open, and GroundMenuAndCanvasManager::CloseMenu()
    // is what brings it back.
    GetGameObject().SetActive(false);
    if (GroundMenuAndCanvasManager* manager = parent.Get())
        manager->ToggleMainMenu();
}

void GroundMenuItemLeaf::Init() {
    GroundMenuItem::Init();
    parent = GetGameObject().GetComponentInParent<GroundMenuAndCanvasManager>();
}

void GroundMenuItemLeaf::PostClickOperation() {
    if (!closeMenuAfterClicked)
        return;
    if (!parent)
        parent = GetGameObject().GetComponentInParent<GroundMenuAndCanvasManager>();
    if (GroundMenuAndCanvasManager* manager = parent.Get())
        manager->CloseMenu();
}

void BackMenuItem::OnClick() {
    if (!parent)
        parent = GetGameObject().GetComponentInParent<GroundMenuAndCanvasManager>();
    // The back item closes the menu directly instead of through PostClickOperation(), so
    // closeMenuAfterClicked has no effect on it.
    if (GroundMenuAndCanvasManager* manager = parent.Get())
        manager->CloseMenu();
    // This runs after the close, which hides the main branch's items, so an object listed both
    // there and here ends up shown.
    for (const auto& object : activateObjects) {
        if (engine::GameObject* shown = object.Get())
            shown->SetActive(true);
    }
}

void GroundMenuAndCanvasManager::CloseMenu() {
    engine::GameObject* main = mainMenuItem.Get();
    if (main) {
        if (auto* branch = main->GetComponent<GroundMenuItemBranch>())
            branch->CloseMenu();
        main->SetActive(true);
    }
    // Assigned, not toggled, so the flag is right even when the menu was not open or no main
    // button is set.
    isMainMenuOpened = false;
}

}  // namespace orvana
