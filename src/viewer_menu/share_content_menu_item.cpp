// The link is built from the scene keys the gallery stored and handed out only when the viewer
// itself would open it; the first click locks the button.
#include "src/viewer_menu/share_content_menu_item.h"

#include "engine/core/log.h"
#include "engine/core/run_event.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"
#include "src/scene_entry/shared_link.h"

namespace orvana {

engine::Event<const std::string&>& ShareContentMenuItem::Shared() {
    return engine::RunEvent<&ShareContentMenuItem::Shared>();
}

void ShareContentMenuItem::Awake() {
    if (!button)
        button = GetComponent<engine::Button>();
}

void ShareContentMenuItem::HandleClick() {
    engine::Button* own = button.Get();
    if (own && !own->interactable)
        return;
    if (own)
        own->interactable = false;
    const SharedLink scene{engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID),
                           engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneName),
                           engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorName)};
    const std::string link = FormatSharedLink(scene);
    // Only a link the viewer itself would open is handed out.
    if (!ParseSharedLink(link)) {
        engine::Log::Info("ShareContentMenuItem: the scene on screen has no shared link");
        return;
    }
    Shared().Invoke(link);
    PostClickOperation();
}

}  // namespace orvana
