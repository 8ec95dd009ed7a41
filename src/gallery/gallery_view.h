// The gallery layout's displays: each list is laid out on pages of itemPerPage items that the
// user swipes, items are set up one after another with their thumbnails (downloaded, or the
// device's saved copy offline), and a tap remembers the item on the device, writes what the next
// step reads and opens it (a classroom's scenes, or a scene's preview).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/classrooms/classroom.h"
#include "src/gallery/scene_collection_controller.h"

namespace orvana {

class IndexedPagination;
class IndexedPageSwiper;

// What a gallery view is given: nothing (a load that found nothing), classrooms or scenes.
using GalleryModel = std::variant<std::monostate, std::vector<ClassroomData>, SceneListModel>;

// The widgets of one item, found by child path.
struct GalleryItemData {
    engine::Image* Thumbnail = nullptr;  // "Thumbnail Mask/Thumbnail"
    engine::Text* Name = nullptr;        // "Text Background/Name"
    engine::Text* Author = nullptr;      // "Text Background/Author"
};

// Shows a scene's thumbnail before it is entered.
class PreviewPopUp : public engine::Component {
public:
    engine::Handle<engine::Image> previewThumbnail;
    // When set, they show the tapped item's name and author beside the thumbnail.
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Text> authorText;
    void ChangeThumbnail(std::shared_ptr<const engine::Texture> sprite);
};

// Told whenever a tile of a browsing list is set up (the driver reports it).
struct GalleryEvents {
    // caption, page (1-based)
    static engine::Event<const std::string&, int>& TileShown();
};

class GalleryView : public engine::Component {
public:
    engine::Event<> OnSetupFinished;
    std::int32_t itemPerPage = 6;
    engine::Handle<engine::GameObject> galleryParent;
    engine::Handle<IndexedPagination> indexedPagination;
    engine::Handle<IndexedPageSwiper> pageSwiper;
    std::string galleryItem;       // template path of one item
    std::string galleryItemPanel;  // template path of one page
    std::shared_ptr<const engine::Texture> fallbackTexture;

    void UpdateDisplay(const GalleryModel& model);
    void SetupContainer(std::int32_t itemCount);
    void ClearContainer();
    static GalleryItemData GetGalleryItemData(engine::GameObject& targetPanel);
    // Storage base + GetUserID() + "/".
    std::string GetBaseURL() const;
    const std::shared_ptr<const engine::Texture>& FallbackTexture() const {
        return fallbackTexture;
    }
    // The pages built by the last SetupContainer.
    const std::vector<engine::Handle<engine::GameObject>>& Pages() const { return pages_; }
    // Where the list came from: "server" or "cache".
    std::string source = "server";
    // "classrooms", "classroom-scenes", "own-scenes" or "demo-scenes".
    virtual std::string_view Kind() const = 0;
    // Whether a list has been laid out, and how many items it has.
    bool HasList() const { return has_list_; }
    std::int32_t ItemCount() const { return EntryCount(); }

protected:
    virtual bool Accepts(const GalleryModel& model) const = 0;
    virtual void Keep(const GalleryModel& model) = 0;
    virtual std::int32_t EntryCount() const = 0;
    virtual void SetupPanel(std::vector<engine::GameObject*> items);
    virtual std::string GetUserID() const;

    // One item's thumbnail address, save path, caption and author, and its tap.
    struct ItemSetup {
        std::string thumbnailAddress;
        std::string savePath;
        std::string name;
        std::string author;
        std::string_view networkErrorLog;  // "Download ... Network Error : "
        std::string_view httpErrorLog;
    };
    virtual ItemSetup Describe(std::size_t index) const = 0;
    virtual void OnItemTapped(std::size_t index, engine::GameObject& item) = 0;
    virtual void AfterItemSetup() {}

    std::shared_ptr<const engine::Texture> ShownPicture(engine::GameObject& item) const;

private:
    engine::Task SetupItems(std::vector<engine::Handle<engine::GameObject>> items);
    engine::Task SetupItem(std::size_t index, engine::Handle<engine::GameObject> item);

    std::vector<engine::Handle<engine::GameObject>> pages_;
    engine::TaskId setup_task_ = 0;
    bool has_list_ = false;
};

class GalleryClassroomView : public GalleryView {
public:
    engine::Event<const std::string&, const std::string&> OnClassroomClicked;  // name, uid
    std::vector<ClassroomData> classroomData;
    std::vector<Classroom> offlineClassrooms;

    void Awake() override;

protected:
    bool Accepts(const GalleryModel& model) const override;
    void Keep(const GalleryModel& model) override;
    std::int32_t EntryCount() const override;
    std::string_view Kind() const override { return "classrooms"; }
    ItemSetup Describe(std::size_t index) const override;
    void OnItemTapped(std::size_t index, engine::GameObject& item) override;
};

// Scene views share the scene entry: the preferences the viewer reads, then the preview.
class GallerySceneViewBase : public GalleryView {
public:
    engine::Handle<PreviewPopUp> previewPopup;
    SceneListModel sceneListModel;

protected:
    bool Accepts(const GalleryModel& model) const override;
    void Keep(const GalleryModel& model) override;
    std::int32_t EntryCount() const override;
    void ShowPreview(engine::GameObject& item);
};

class GalleryClassroomSceneView : public GallerySceneViewBase {
public:
    engine::Event<> onPanelClosed;
    std::map<std::string, std::vector<SceneFacadeModel>> offlineClassroomScenes;
    bool panelClosed = true;

    void ClosePanel();
    void Awake() override;

protected:
    std::string_view Kind() const override { return "classroom-scenes"; }
    ItemSetup Describe(std::size_t index) const override;
    void OnItemTapped(std::size_t index, engine::GameObject& item) override;
    void AfterItemSetup() override { panelClosed = false; }
};

class GallerySceneView : public GallerySceneViewBase {
public:
    std::vector<SceneFacadeModel> offlineSceneFacadeModels;
    virtual std::string GetSaveFileName() const { return "sceneInfo.dat"; }

    void Awake() override;

protected:
    std::string_view Kind() const override { return "own-scenes"; }
    ItemSetup Describe(std::size_t index) const override;
    void OnItemTapped(std::size_t index, engine::GameObject& item) override;
    virtual bool IsDemo() const { return false; }
};

class GalleryDemoSceneView : public GallerySceneView {
public:
    std::string demoAccountUserID = "orvana-demo";
    std::string GetSaveFileName() const override { return "demoSceneInfo.dat"; }

protected:
    std::string GetUserID() const override { return demoAccountUserID; }
    std::string_view Kind() const override { return "demo-scenes"; }
    bool IsDemo() const override { return true; }
};

}  // namespace orvana
