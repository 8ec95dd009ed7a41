// Refreshing the browsing lists.
#include "src/gallery/browsing_lists.h"

#include "engine/core/world.h"
#include "src/classrooms/classroom_collection_controller.h"
#include "src/gallery/gallery_controller.h"
#include "src/gallery/scene_collection_controller.h"
#include "src/widgets/list_view.h"
#include "src/widgets/page_controller.h"

namespace orvana {

// Restarts and stops the loads behind the browsing screen's lists and resets its paged widgets. A
// list can have a gallery controller, a list-layout controller or both, so the handles are tested
// one by one and an unset one is skipped. Start runs both refreshes unless loadOnStart is off, in
// which case loading waits for an outside call.
BrowsingLists* BrowsingLists::Find(const engine::World& world) {
    return world.FindObjectOfType<BrowsingLists>();
}

void BrowsingLists::RefreshClassroomList() {
    if (GalleryController* c = classrooms.Get())
        c->LoadItem();
    if (ClassroomCollectionController* c = classroomList.Get()) {
        // Stopped before it is started, as the restart takes two calls here;
        // GalleryController::LoadItem above ends its own earlier online load.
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

void BrowsingLists::StopClassroomList() {
    if (GalleryController* c = classrooms.Get())
        c->StopLoadItem();
    if (ClassroomCollectionController* c = classroomList.Get())
        c->StopClassroomListLoadProcess();
}

void BrowsingLists::StopSceneLists() {
    // Walks the handles by address, so the members themselves are read and not copied.
    for (const auto* list : {&ownScenes, &demoScenes}) {
        if (GalleryController* c = list->Get())
            c->StopLoadItem();
    }
    if (SceneCollectionController* c = sceneList.Get())
        c->StopLoadSceneList();
}

void BrowsingLists::ClearListViews() {
    for (ListView* view : GetWorld().FindObjectsOfType<ListView>(true))
        view->ClearContainers();
}

void BrowsingLists::ResetPageControllers() {
    for (PageController* pages : GetWorld().FindObjectsOfType<PageController>(true))
        pages->ResetPage();
}

void BrowsingLists::Start() {
    if (!loadOnStart)
        return;
    RefreshClassroomList();
    RefreshSceneLists();
}

}  // namespace orvana
