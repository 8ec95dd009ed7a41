// The owner lookup and the click, shared by both leaves through one template instantiated for
// each owner interface.
#include "src/app_shell/ground_menu_leaves.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace orvana {

template <typename Owner>
void OwnedMenuLeaf<Owner>::Init() {
    GroundMenuItemLeaf::Init();
    if (owner_)
        return;
    for (engine::Component* component :
         GetWorld().template FindObjectsOfType<engine::Component>(true)) {
        if (dynamic_cast<Owner*>(component)) {
            owner_ = component;
            return;
        }
    }
}

template <typename Owner>
void OwnedMenuLeaf<Owner>::OnClick() {
    if (auto* owner = dynamic_cast<Owner*>(owner_.Get()))
        Act(*owner);
    else
        engine::Log::Info(NoOwnerLine());
    PostClickOperation();
}

// The member bodies live in this source file, so a leaf with another Owner type needs its own
// instantiation here or it fails to link.
template class OwnedMenuLeaf<IHeadsetModeSwitch>;
template class OwnedMenuLeaf<IAssessmentMenu>;

}  // namespace orvana
