// The list layout's displays: the classroom list and a classroom's scene list, each laid out
// by a ListView over pages. A listed classroom's tap opens its scenes; a scene's tap, once its
// thumbnail has arrived, remembers it on the device, writes what the viewer reads and starts
// the viewer (before that, the still-loading notice shows).
#pragma once

#include <functional>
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
#include "src/classrooms/classroom.h"
#include "src/classrooms/classroom_collection_controller.h"
#include "src/gallery/scene_collection_controller.h"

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
    static constexpr double kExitTextSeconds = 3;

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

    engine::TaskId exit_text_timer_ = 0;  // a task of the exit text's own component
};

// What the list layout's two scene panels share: the paged items, each set up by its own task
// that waits for the item's thumbnail (online) or reads the saved one (offline); a tap before
// the thumbnail arrived shows the still-loading notice.
class ListLayoutScenePanel : public ISceneListObserver {
public:
    engine::Handle<ListView> scenesView;
    engine::Handle<PageController> scenePageController;
    engine::Event<> onNotificationActive;
    engine::Handle<engine::GameObject> sceneStillLoadingPanel;
    engine::Handle<SceneItemDisabler> sceneItemDisabler;

protected:
    // Shows `count` items from the first page; the items in order.
    std::vector<engine::GameObject*> DisplayItems(std::size_t count);
    // One item: `userId` names the thumbnail's folder; `authorPhoto`, when given, fills
    // "Caption/AuthorPhoto".
    engine::Task SetUpItem(engine::Handle<engine::GameObject> item, SceneFacadeModel scene,
                           std::string userId, std::shared_ptr<const engine::Texture> authorPhoto,
                           int page);
    // The still-loading action: the notice, the items locked until the next thumbnail comes.
    void StillLoading();
    void DisableWarning();
    // Remembers the scene and starts the viewer; the thumbnail is the item's shown one.
    virtual void OnSceneTapped(const SceneFacadeModel& scene,
                               std::shared_ptr<const engine::Texture> picture) = 0;
    // Saves the picture as the scene's offline thumbnail, writes the viewer's keys, starts it.
    void EnterScene(const SceneFacadeModel& scene, const std::string& authorId, bool classroomScene,
                    const std::shared_ptr<const engine::Texture>& picture);

private:
    engine::ListenerId disable_warning_ = 0;
};

class ClassroomSceneCollectionPanel : public ListLayoutScenePanel {
public:
    engine::Event<> backToClassroomEvent;
    std::map<std::string, std::vector<SceneFacadeModel>> classroomScenes;

    void UpdateDisplay(const SceneListModel* model, std::string_view message) override;
    void BackToClassroom();
    void Awake() override;

protected:
    void OnSceneTapped(const SceneFacadeModel& scene,
                       std::shared_ptr<const engine::Texture> picture) override;
};

// The user's own scenes, each item with the author's picture: online the picture is fetched
// first (no item is set up without it) and saved for offline use.
class SceneCollectionPanel : public ListLayoutScenePanel {
public:
    std::function<void()> LoadNotif;
    std::vector<SceneFacadeModel> offlineSceneFacadeModels;

    void UpdateDisplay(const SceneListModel* model, std::string_view message) override;
    void OnRefresh();
    void Awake() override;

protected:
    void OnSceneTapped(const SceneFacadeModel& scene,
                       std::shared_ptr<const engine::Texture> picture) override;

private:
    engine::Task SetUpWithAuthorPicture(std::vector<engine::Handle<engine::GameObject>> items,
                                        std::vector<SceneFacadeModel> scenes, int perPage,
                                        std::string pictureUrl);
    void StartItems(const std::vector<engine::Handle<engine::GameObject>>& items,
                    const std::vector<SceneFacadeModel>& scenes, int perPage,
                    const std::shared_ptr<const engine::Texture>& authorPhoto);
};

}  // namespace orvana
