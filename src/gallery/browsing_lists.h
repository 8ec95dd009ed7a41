// The browsing screen's lists as other parts see them: load, stop and refresh the classroom list
// and the scene lists, clear the paged views. The gallery's session calls these after sign-in,
// on refresh and at sign-out; a screen without a session loads the lists once when it opens.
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
    void StopClassroomList();
    void StopSceneLists();
    // Empties every paged list view of the screen and sets its page controllers back to page 1.
    void ClearListViews();
    void ResetPageControllers();
    void Start() override;
};

}  // namespace orvana
