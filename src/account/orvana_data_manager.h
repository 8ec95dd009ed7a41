// The session values kept in memory across screens for the viewing statistics: the signed-in
// e-mail address and the login time, and a list of scene records that nothing fills yet (each
// visit posts its own record). Never persisted.
#pragma once

#include <string>
#include <vector>

#include "src/scene_loading/orvana_scene_data.h"

namespace orvana {

struct OrvanaDataManager {
    static inline std::string Email;
    static inline std::string LoginTime;
    static inline std::vector<OrvanaSceneData> SceneData;
};

}  // namespace orvana
