#include "src/app_shell/ground_menu_leaves.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace orvana {
namespace {

// The first component on the screen that implements the interface.
template <typename Interface>
engine::Component* FindOwner(engine::World& world) {
    for (engine::Component* component : world.FindObjectsOfType<engine::Component>(true)) {
        if (dynamic_cast<Interface*>(component))
            return component;
    }
    return nullptr;
}

}  // namespace

void ToggleVRModeMenuItem::SetModeSwitch(engine::Component* owner) {
    owner_ = dynamic_cast<IHeadsetModeSwitch*>(owner) ? owner : nullptr;
}

void ToggleVRModeMenuItem::Init() {
    GroundMenuItemLeaf::Init();
    if (!owner_)
        owner_ = FindOwner<IHeadsetModeSwitch>(GetWorld());
}

void ToggleVRModeMenuItem::OnClick() {
    if (auto* owner = dynamic_cast<IHeadsetModeSwitch*>(owner_.Get()))
        owner->ToggleHeadsetMode();
    else
        engine::Log::Info("ToggleVRModeMenuItem: no headset switch on this screen");
    PostClickOperation();
}

void TakeAssessmentMenuItem::SetAssessmentMenu(engine::Component* owner) {
    owner_ = dynamic_cast<IAssessmentMenu*>(owner) ? owner : nullptr;
}

void TakeAssessmentMenuItem::Init() {
    GroundMenuItemLeaf::Init();
    if (!owner_)
        owner_ = FindOwner<IAssessmentMenu>(GetWorld());
}

void TakeAssessmentMenuItem::OnClick() {
    if (auto* owner = dynamic_cast<IAssessmentMenu*>(owner_.Get()))
        owner->ToggleAssessmentKinds();
    else
        engine::Log::Info("TakeAssessmentMenuItem: no assessment menu on this screen");
    PostClickOperation();
}

}  // namespace orvana
