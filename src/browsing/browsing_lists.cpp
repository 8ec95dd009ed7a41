// Refreshing the browsing lists.
#include "src/browsing/browsing_lists.h"

#include "engine/core/world.h"
#include "src/browsing/classroom_collection_controller.h"
#include "src/browsing/gallery_controller.h"
#include "src/browsing/scene_collection_controller.h"

namespace orvana {

// Passes a refresh on to whichever list controllers are bound. An unset or dead handle is skipped,
// so a screen may fill only one of the two layouts. Start() runs both refreshes once, unless
// loadOnStart was switched off before it.
BrowsingLists* BrowsingLists::Find(const engine::World& world) {
    return world.FindObjectOfType<BrowsingLists>();
}

void BrowsingLists::RefreshClassroomList() {
    if (GalleryController* c = classrooms.Get())
        c->LoadItem();
    if (ClassroomCollectionController* c = classroomList.Get()) {
        // Stopping comes first, so a repeated refresh begins again instead of adding a second load
        // beside the first.
        c->StopClassroomListLoadProcess();
        c->StartClassroomListLoadProcess();
    }
}

void BrowsingLists::RefreshSceneLists() {
    if (GalleryController* c = ownScenes.Get())
        c->LoadItem();
    if (GalleryController* c = demoScenes.Get())
        c->LoadItem();
    if (SceneCollectionController* c = sceneList.Get()) {
        c->StopLoadSceneList();
        c->LoadSceneList();
    }
}

void BrowsingLists::Start() {
    if (!loadOnStart)
        return;
    RefreshClassroomList();
    RefreshSceneLists();
}

}  // namespace orvana
