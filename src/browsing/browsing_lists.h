// The browsing screen's lists as other parts see them: refresh the classroom list, refresh the
// scene lists. The sign-in and session side calls these after sign-in and on refresh; until it
// does, the lists load once when the screen opens.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class World;
}

namespace orvana {

class ClassroomCollectionController;
class GalleryController;
class SceneCollectionController;

class BrowsingLists : public engine::Component {
public:
    // Gallery layout.
    engine::Handle<GalleryController> classrooms;
    engine::Handle<GalleryController> ownScenes;
    engine::Handle<GalleryController> demoScenes;
    // List layout.
    engine::Handle<ClassroomCollectionController> classroomList;
    engine::Handle<SceneCollectionController> sceneList;
    // Load every list when the screen starts (a session controller that loads them itself
    // switches this off).
    bool loadOnStart = true;

    // The running screen's lists; null on a screen without them.
    static BrowsingLists* Find(const engine::World& world);

    void RefreshClassroomList();
    void RefreshSceneLists();
    void Start() override;
};

}  // namespace orvana
