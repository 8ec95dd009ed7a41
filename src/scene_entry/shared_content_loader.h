// Scenes that reach a student through a shared link: the link's three values are remembered in
// "SharedSceneModel" and shown as one tile (thumbnail, scene and author names, the author's
// picture) whose tap opens the scene in the headset viewer. ContentLoader is the paged tile grid
// it is built on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/scene_model.h"

namespace orvana {

class ContentLoader : public engine::Component {
public:
    static constexpr std::string_view kColumnTemplate = "Prefabs/Gallery/ItemsColumn-Empty";
    static constexpr std::string_view kItemTemplate = "Prefabs/Gallery/Item-Empty";

    engine::Handle<engine::GameObject> MasterColumn;
    engine::Handle<engine::GameObject> PrevButton;
    engine::Handle<engine::GameObject> NextButton;
    std::int32_t maxRow = 2;
    std::int32_t maxColumn = 3;
    std::int32_t currentPage = 1;
    std::int32_t totalPage = 0;

    virtual void UpdateDisplay(bool forceReloadItem) = 0;
    // A column under MasterColumn (local placement kept, activated).
    virtual engine::GameObject* AddBlankColumn(const std::string& goName);
    // A tile in the column, or none without a column.
    virtual engine::GameObject* AddBlankItemToColumn(engine::GameObject* column,
                                                     const std::string& goName);

    void GoToPreviousPage();
    void GoToNextPage();
    void HandleNavigationButtonAppearance();
    void ShowPrevButton(bool state);
    void ShowNextButton(bool state);
    // Downloads the picture into the image of targetGO; a failure leaves it as it was.
    void LoadAndAssignImage(const std::string& imageURL, engine::GameObject& targetGO);
    static void AssignImageToObject(std::shared_ptr<const engine::Texture> image,
                                    engine::GameObject& targetGO);

private:
    engine::Task LoadImage(std::string imageURL, engine::Handle<engine::GameObject> target);
};

class SharedContentLoader : public ContentLoader {
public:
    engine::Handle<engine::Text> DebugText;
    engine::Handle<engine::GameObject> DefaultEmptyContent;
    SceneModel _activeSharedScene;

    // The entry of an opened shared link.
    void ProcessDeepLinkData(const std::string& uid, const std::string& sceneName,
                             const std::string& authorName);
    void UpdateDisplay(bool forceReload) override;
    // Takes a link handed to the viewer at start, or shows what is stored.
    void Start() override;
    // The picture address of a user, from the setting "profilePictureUrlTemplate".
    static std::string ProfilePictureUrl(std::string_view uid);

private:
    void GenerateTile();
};

}  // namespace orvana
