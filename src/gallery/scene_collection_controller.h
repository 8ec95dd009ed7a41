// Scene lists of the list layout: the scenes of one classroom and the user's own scenes, loaded
// from the server (or the device's copies offline) and pushed with a message to every
// ISceneListObserver under the controller's observer parent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "src/records/json_serializable.h"
#include "src/scene_loading/scene_model.h"

namespace orvana {

struct SceneListModel : JSONSerializeable<SceneListModel> {
    std::string profilePictureUrl;
    std::vector<SceneFacadeModel> scene_list;
    static constexpr auto Fields() {
        return std::make_tuple(Field("profilePictureUrl", &SceneListModel::profilePictureUrl),
                               Field("scene_list", &SceneListModel::scene_list));
    }
    std::string ToString() const;
};

// A display of scene lists. The model is none with every message but "".
class ISceneListObserver : public engine::Component {
public:
    static constexpr std::string_view kDisable = "DISABLE";
    static constexpr std::string_view kNetworkError = "NETWORK ERROR";
    static constexpr std::string_view kHttpError = "HTTP ERROR";
    static constexpr std::string_view kClearContent = "CLEAR CONTENT";
    static constexpr std::string_view kHandlePage = "HANDLE PAGE";

    virtual void UpdateDisplay(const SceneListModel* model, std::string_view message) = 0;
};

// The parts both observer controllers share.
class SceneListObserverController : public engine::Component {
public:
    SceneListModel model;
    std::vector<engine::Handle<ISceneListObserver>> views;
    engine::Handle<engine::GameObject> observerParent;
    engine::Handle<engine::GameObject> orbittingCircleBar;
    engine::Handle<engine::GameObject> emptyContent;
    engine::TaskId loadSceneListProcess = 0;

    void RegisterObserver(ISceneListObserver& observer);
    void ClearAllObservers() { views.clear(); }
    void StopLoadSceneList();
    void UpdateAllObservers(const SceneListModel* shown, std::string_view message);
};

class ClassroomSceneCollectionController : public SceneListObserverController {
public:
    void StartLoadSceneList(const std::string& classroomID);
    void LoadSceneListFromCache(const std::string& classroomID);

private:
    engine::Task LoadSceneList(std::string classroomID);
};

class SceneCollectionController : public SceneListObserverController {
public:
    void LoadSceneList();
    void LoadSceneListFromCache();

private:
    engine::Task LoadSceneListTask(std::string profilePicture);
};

}  // namespace orvana
