// The way back from the viewer's menu to the gallery, and the menu's small controls.
#include "src/viewer_menu/viewer_menu_items.h"

#include "engine/core/world.h"
#include "engine/services/vr_device.h"
#include "src/widgets/slide_movement.h"

namespace orvana {

// Leaves the viewer for the gallery and works two small menu controls. A leaving click drops its
// subscription before the next screen loads, and the menu button slides between two places.
void GoToGalleryMenuItem::OnClick() {
    Unsubscribe();
    PostClickOperation();
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::Portrait);
    GetWorld().LoadScene(std::string(kGalleryScreen));
}

void MenuButton::OpenMenu() {
    isSubPanelOpen = !isSubPanelOpen;
    engine::GameObject* target = isSubPanelOpen ? slideTarget.Get() : originalTarget.Get();
    if (!target)
        return;
    // A press during a slide ends that slide first, so that two tasks do not pull the object
    // towards different targets.
    StopTask(move_);
    move_ = StartTask(MoveOverTime(&GetGameObject(), target->GetTransform().Position(), easing));
}

void AdditionalMenuHandler::DisableGalleryBlocker() {
    if (engine::GameObject* blocker = galleryBlocker.Get())
        blocker->SetActive(!blocker->ActiveInHierarchy());
}

}  // namespace orvana
