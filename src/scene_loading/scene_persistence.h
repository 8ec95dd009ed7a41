// Remembers the scene being opened and opens the viewer screen of the chosen viewing mode. One
// instance for the whole run.
#pragma once

#include <string>
#include <string_view>

#include "src/app_shell/singleton_pattern.h"

namespace orvana {

class ScenePersistence : public SingletonPattern<ScenePersistence> {
public:
    // The viewer screen opened when the viewing-mode preference is empty (its start value).
    static constexpr std::string_view kDefaultSceneLoader = "VRSceneLoader";

    std::string sceneName;
    std::string authorFacebookUserId;
    bool VRMode = false;

    // Stores both values and opens the screen named by "CurrentSceneLoader" (at the end of the
    // frame).
    void LoadScene(std::string_view sceneName, std::string_view authorFacebookUserId);

    const std::string& Name() const { return sceneName; }
    const std::string& AuthorID() const { return authorFacebookUserId; }
};

}  // namespace orvana
