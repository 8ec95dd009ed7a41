// Opening the viewer screen of the chosen viewing mode for a scene.
#include "src/scene_loading/scene_persistence.h"

#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"

namespace orvana {

void ScenePersistence::LoadScene(std::string_view name, std::string_view authorId) {
    sceneName = std::string(name);
    authorFacebookUserId = std::string(authorId);
    std::string screen = engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader);
    if (screen.empty())
        screen = std::string(kDefaultSceneLoader);
    GetWorld().LoadScene(std::move(screen));
}

}  // namespace orvana
