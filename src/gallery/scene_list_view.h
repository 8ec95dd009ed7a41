// The older paged scene list: scenes in columns of `maxRow` items, `maxColumn` columns a page,
// with previous and next buttons and the author's picture on every item. A tapped scene opens
// the viewer variant stored in "CurrentSceneLoader" at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/gallery/scene_collection_controller.h"

namespace orvana {

class SceneListView : public ISceneListObserver {
public:
    static constexpr std::string_view CLEAR_CONTENT = kClearContent;
    static constexpr std::string_view HANDLE_PAGE = kHandlePage;
    static constexpr std::string_view DISABLE = kDisable;

    engine::Handle<engine::GameObject> MasterColumn;
    std::int32_t maxRow = 2;
    std::int32_t maxColumn = 3;
    engine::Handle<engine::GameObject> DefaultEmptyContentLoggedIn;
    engine::Handle<engine::GameObject> DefaultEmptyContentLoggedOut;
    std::shared_ptr<const engine::Texture> googleProfilePict;
    engine::Handle<engine::GameObject> PrevButton;
    engine::Handle<engine::GameObject> NextButton;
    std::int32_t currentPage = 1;
    std::int32_t totalPage = 0;
    std::vector<engine::Handle<engine::GameObject>> pendingUserPictContainer;
    std::optional<SceneListModel> currentModel;
    std::shared_ptr<const engine::Texture> profileSprite;

    void UpdateDisplay(const SceneListModel* model, std::string_view message) override;
    void GoToPreviousPage();
    void GoToNextPage();
    void HandleNavigationButtonAppearance();

private:
    // What an item remembers of its scene for the tap.
    struct Item {
        std::string sceneName, authorName, sceneUid, userId;
        engine::Vector3 startPosition{0, 0, 0}, startRotation{0, 0, 0};
    };

    void ClearContents();
    void GenerateContents(const SceneListModel& model);
    void HandlePage(const SceneListModel* model);
    engine::GameObject* AddItem(engine::GameObject& column, int number,
                                const SceneFacadeModel& scene);
    void OnItemTapped(const Item& item);
    engine::Task LoadThumbnail(std::string url, engine::Handle<engine::GameObject> target);
    engine::Task LoadProfilePicture(std::string url);
};

}  // namespace orvana
