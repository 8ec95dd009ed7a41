// The gallery's layout switch and the self-hiding join notice.
#include "src/gallery/gallery_manager.h"

#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"

namespace orvana {

// Chooses between the two gallery layouts from one saved preference, and keeps a join notice on
// screen for a fixed time after it is enabled.
bool GalleryManager::ShowsListLayout() {
    return engine::PlayerPrefs::GetString(PrefsKey::CurrentGalleryScene) == "Gallery";
}

void GalleryManager::Awake() {
    const bool listLayout = ShowsListLayout();
    SetShown(util, listLayout);
    SetShown(swipeInstructionPanel, !listLayout);
    if (engine::Component* c = controller.Get())
        c->SetEnabled(!listLayout);
}

void ClassroomSuccessJoinPanel::OnEnable() {
    // Enabling the panel again starts the full wait afresh, so an earlier timer cannot hide it too
    // soon.
    StopTask(timer_);
    timer_ = StartTask(HideLater());
}

void ClassroomSuccessJoinPanel::OnDisable() {
    StopTask(timer_);
    timer_ = 0;
}

engine::Task ClassroomSuccessJoinPanel::HideLater() {
    co_await engine::WaitSeconds{kShownSeconds};
    GetGameObject().SetActive(false);
}

}  // namespace orvana
