// The list layout's displays: the classroom list and a classroom's scene list, each laid out
// by a ListView over pages. A listed classroom's tap opens its scenes; a scene's tap, once its
// thumbnail has arrived, remembers it on the device, writes what the viewer reads and starts
// the viewer (before that, the still-loading notice shows).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/browsing/classroom.h"
#include "src/browsing/classroom_collection_controller.h"
#include "src/browsing/scene_collection_controller.h"

namespace orvana {

class ListView;
class PageController;

// Makes every button under it usable or not.
class SceneItemDisabler : public engine::Component {
public:
    void DisableSceneItem() { SetButtons(false); }
    void EnableSceneItem() { SetButtons(true); }

private:
    void SetButtons(bool on);
};

class ClassroomCollectionPanel : public ClassroomCollectionView {
public:
    static constexpr std::string_view kLeftText = "You have left the [name]";

    engine::Handle<ListView> classroomsView;
    engine::Handle<PageController> scenePageController;
    engine::Handle<ClassroomSceneCollectionController> classroomSceneController;
    engine::Handle<engine::GameObject> classroomScenePanelParent;
    engine::Handle<engine::GameObject> classroomPanelParent;
    engine::Handle<engine::Text> exitClassroomText;
    std::vector<Classroom> offlineClassrooms;

    void UpdateDisplay(const ClassroomCollectionModel& model) override;
    void UpdateExitClassroomText();
    void Awake() override;

private:
    void OnClassroomTapped(const Classroom& classroom);
    engine::Task HideExitTextLater();
};

class ClassroomSceneCollectionPanel : public ISceneListObserver {
public:
    engine::Handle<ListView> scenesView;
    engine::Handle<PageController> scenePageController;
    engine::Event<> backToClassroomEvent;
    engine::Event<> onNotificationActive;
    engine::Handle<engine::GameObject> sceneStillLoadingPanel;
    engine::Handle<SceneItemDisabler> sceneItemDisabler;
    std::map<std::string, std::vector<SceneFacadeModel>> classroomScenes;

    void UpdateDisplay(const SceneListModel* model, std::string_view message) override;
    void BackToClassroom();
    void Awake() override;

private:
    engine::Task SetUpItem(engine::Handle<engine::GameObject> item, SceneFacadeModel scene,
                           int page);
    void StillLoading();
    void DisableWarning();
    void OnSceneTapped(const SceneFacadeModel& scene,
                       std::shared_ptr<const engine::Texture> picture);

    engine::ListenerId disable_warning_ = 0;
};

}  // namespace orvana
