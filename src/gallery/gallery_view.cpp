// Gallery pages, item set-up and taps.
#include "src/gallery/gallery_view.h"

#include <algorithm>

#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/net/http.h"
#include "engine/net/http_request.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"
#include "src/records/texture_files.h"
#include "src/scene_entry/scene_selection.h"
#include "src/widgets/grid_layout_group.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/page_swiper.h"

namespace orvana {
namespace {

// No thumbnail is larger; a bigger reply is refused rather than taken in.
constexpr std::size_t kMaxPictureBytes = std::size_t(16) << 20;

// Reads a saved list from the browsing cache directory. When LoadData yields nothing, the caller
// gets an empty T, so a view without a saved file simply starts with no entries.
template <class T>
T LoadCache(std::string_view file) {
    return BinarySaveHandler<T>().LoadData(BrowsingCache::Directory(), file).value_or(T{});
}

// Takes the whole list, not one new entry: callers append in memory first and then pass
// everything.
template <class T>
void SaveCache(std::string_view file, const T& value) {
    BinarySaveHandler<T>().SaveData(BrowsingCache::Directory(), file, value);
}

// A missing picture, or one of zero width, is skipped and no file is written for it.
void SavePicture(const std::shared_ptr<const engine::Texture>& picture, const std::string& path) {
    if (picture && picture->width > 0)
        OrvanaHelper::SaveTextureToDiskPNG(*picture, path);
}

}  // namespace

void PreviewPopUp::ChangeThumbnail(std::shared_ptr<const engine::Texture> sprite) {
    if (engine::Image* image = previewThumbnail.Get()) {
        image->sprite = std::move(sprite);
        // Full white and opaque, so a tint or transparency the image had before does not carry
        // over to the new picture.
        image->color = engine::Color{1, 1, 1, 1};
    }
}

engine::Event<const std::string&, int>& GalleryEvents::TileShown() {
    return engine::RunEvent<&GalleryEvents::TileShown>();
}

// Takes one loaded list through the view: the subclass checks its type with Accepts, copies it
// with Keep, and EntryCount then decides how many items are laid out. Keep has to come before
// SetupContainer, because EntryCount and later Describe read the kept list.
void GalleryView::UpdateDisplay(const GalleryModel& model) {
    // A load that found nothing leaves the pages and the kept list as they were, but still raises
    // OnSetupFinished.
    if (std::holds_alternative<std::monostate>(model)) {
        OnSetupFinished.Invoke();
        return;
    }
    // A list of another kind is dropped without raising OnSetupFinished. The check also protects
    // Keep, whose std::get would throw on the wrong alternative.
    if (!Accepts(model))
        return;
    Keep(model);
    SetupContainer(EntryCount());
}

// Destroys each child of galleryParent, whether or not it is in pages_, so nothing else that must
// survive a new list may be placed there.
void GalleryView::ClearContainer() {
    if (engine::GameObject* parent = galleryParent.Get()) {
        engine::Transform& t = parent->GetTransform();
        for (std::size_t i = 0; i < t.ChildCount(); ++i)
            GetWorld().Destroy(&t.GetChild(i)->GetGameObject());
    }
    pages_.clear();
}

// Builds the pages and bare items in one go. Captions, thumbnails and tap handlers come later,
// from the task that SetupPanel starts.
void GalleryView::SetupContainer(std::int32_t itemCount) {
    if (IndexedPageSwiper* swiper = pageSwiper.Get())
        swiper->ResetPanel();
    ClearContainer();
    // At least 1, so an itemPerPage of zero or less cannot cause a division by zero below.
    const std::int32_t perPage = std::max(itemPerPage, 1);
    // Rounds up: at 6 per page, 13 items give (13 + 5) / 6 = 3 pages and 12 items give 17 / 6 = 2.
    // An empty list still gets one page.
    const std::int32_t pageCount = itemCount <= 0 ? 1 : (itemCount + perPage - 1) / perPage;
    if (IndexedPagination* pagination = indexedPagination.Get()) {
        pagination->SetPageCount(pageCount);
        pagination->SetCurrentPage(1);
    }
    engine::GameObject* parent = galleryParent.Get();
    engine::Transform* parentTransform = parent ? &parent->GetTransform() : nullptr;
    const float width = static_cast<float>(GetWorld().GetInput().ScreenWidth());
    for (std::int32_t p = 0; p < pageCount; ++p) {
        // If the template gives no page, a plain object takes its place, so pages_ ends up with
        // exactly pageCount entries and the item loop can index it.
        engine::GameObject* page = GetWorld().Instantiate(galleryItemPanel, parentTransform);
        if (!page)
            page = GetWorld().CreateGameObject("Page", parentTransform);
        // The first page keeps its place and each later one is set relative to the page before it,
        // so the offsets add up: with a screen width of 1080, the third page is 2160 to the right
        // of the first.
        if (!pages_.empty()) {
            page->GetTransform().SetPosition(pages_.back()->GetTransform().Position() +
                                             engine::Vector3(width, 0, 0));
            // Drawn one screen width to the right of the previous page, too.
            auto* rect = page->GetComponent<engine::RectTransform>();
            const auto* previous = pages_.back()->GetComponent<engine::RectTransform>();
            if (IndexedPageSwiper* swiper = pageSwiper.Get(); rect && previous && swiper)
                rect->anchoredPosition.x = previous->anchoredPosition.x + swiper->PageWidth();
        }
        pages_.emplace_back(page);
    }
    std::vector<engine::GameObject*> items;
    items.reserve(static_cast<std::size_t>(std::max(itemCount, 0)));
    for (std::int32_t i = 0; i < itemCount; ++i) {
        // At 6 per page, items 0 to 5 go to page 0 and item 6 is the first on page 1.
        engine::GameObject* page = pages_[static_cast<std::size_t>(i / perPage)].Get();
        engine::GameObject* item = GetWorld().Instantiate(galleryItem, &page->GetTransform());
        if (!item)
            continue;
        items.push_back(item);
    }
    // A page that lays its items out in a grid places them at once, before they are drawn.
    for (const auto& page : pages_) {
        if (auto* grid = page ? page->GetComponent<GridLayoutGroup>() : nullptr)
            grid->Apply();
    }
    // Puts the parent back at its origin, so an offset left over from the previous list does not
    // shift the new one.
    if (parent) {
        if (auto* rect = parent->GetComponent<engine::RectTransform>())
            rect->anchoredPosition = {0, 0};
    }
    // Set for an empty list too: HasList tells that a layout was made, not that it has items.
    has_list_ = true;
    SetupPanel(std::move(items));
}

void GalleryView::SetupPanel(std::vector<engine::GameObject*> items) {
    // Handles replace the raw pointers here because set-up goes on across downloads, and an item
    // may be destroyed in the meantime.
    std::vector<engine::Handle<engine::GameObject>> handles(items.begin(), items.end());
    // A newer list replaces the items of an older one, which may still be setting up.
    StopTask(setup_task_);
    setup_task_ = StartTask(SetupItems(std::move(handles)));
    // Raised when the set-up task has been started, not when it has ended, so thumbnails may still
    // be loading while listeners run.
    OnSetupFinished.Invoke();
}

// Waits for each item before starting the next, so this task has one thumbnail request open at a
// time and a slow download holds back the items after it.
engine::Task GalleryView::SetupItems(std::vector<engine::Handle<engine::GameObject>> items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        co_await SetupItem(i, items[i]);
}

// Gets the picture first and fills the widgets afterwards. The caption, the author and the tap
// handler therefore also wait for the download to end, whether it succeeds or fails.
engine::Task GalleryView::SetupItem(std::size_t index, engine::Handle<engine::GameObject> item) {
    // Taken by value before the wait, so the texts and paths stay those of this item for the whole
    // set-up.
    const ItemSetup setup = Describe(index);
    // The fallback stays in use when the saved copy is missing, the address is empty, the request
    // fails or the bytes do not decode.
    std::shared_ptr<const engine::Texture> picture = fallbackTexture;
    if (IsOfflineMode()) {
        if (auto saved = OrvanaHelper::LoadTextureFromDisk(setup.savePath))
            picture = std::move(saved);
    } else if (!setup.thumbnailAddress.empty()) {
        auto request = engine::HttpRequest::Get(setup.thumbnailAddress);
        request->SetMaxResponseBytes(kMaxPictureBytes);
        engine::AbortUnlessDone guard(request);
        engine::Http::Send(request);
        co_await engine::WaitFor(request);
        // A failed request is only logged, with HTTP errors and other failures under different
        // texts. The item is still set up, with the fallback picture.
        if (request->Result() == engine::HttpResult::ProtocolError) {
            LogHandler::WriteToViewerLog(std::string(setup.httpErrorLog) + request->Error());
        } else if (request->Result() != engine::HttpResult::Success) {
            LogHandler::WriteToViewerLog(std::string(setup.networkErrorLog) + request->Error());
        } else if (auto decoded = engine::ImageCodec::Decode(request->Bytes())) {
            picture = std::make_shared<const engine::Texture>(std::move(*decoded));
        }
    }
    // Looked up only after the wait, since the item may be gone by then. In that case TileShown
    // and AfterItemSetup are skipped as well.
    engine::GameObject* object = item.Get();
    if (!object)
        co_return;
    GalleryItemData data = GetGalleryItemData(*object);
    if (data.Thumbnail) {
        data.Thumbnail->sprite = picture;
        data.Thumbnail->color = engine::Color{1, 1, 1, 1};
    }
    if (data.Name)
        data.Name->SetText(setup.name);
    if (data.Author)
        data.Author->SetText(setup.author);
    if (auto* button = object->GetComponent<engine::Button>()) {
        // The listener holds handles to the view and the item, so a click after either is gone
        // does nothing. It passes the index, which OnItemTapped checks against the kept list's
        // current size.
        engine::Handle<GalleryView> self(this);
        button->onClick.AddListener([self, index, item] {
            if (GalleryView* view = self.Get(); view && item)
                view->OnItemTapped(index, *item.Get());
        });
    }
    const std::int32_t perPage = std::max(itemPerPage, 1);
    // Pages are counted from 1: index 7 at 6 per page gives 7 / 6 + 1 = 2.
    GalleryEvents::TileShown().Invoke(setup.name, static_cast<int>(index) / perPage + 1);
    AfterItemSetup();
}

// Finds the widgets by their fixed child paths, so renaming a child in the item template breaks
// the link. A path that is not found leaves its pointer null, which callers check widget by
// widget.
GalleryItemData GalleryView::GetGalleryItemData(engine::GameObject& targetPanel) {
    GalleryItemData data;
    engine::Transform& t = targetPanel.GetTransform();
    if (engine::Transform* thumbnail = t.Find("Thumbnail Mask/Thumbnail"))
        data.Thumbnail = thumbnail->GetGameObject().GetComponent<engine::Image>();
    if (engine::Transform* name = t.Find("Text Background/Name"))
        data.Name = name->GetGameObject().GetComponent<engine::Text>();
    if (engine::Transform* author = t.Find("Text Background/Author"))
        data.Author = author->GetGameObject().GetComponent<engine::Text>();
    return data;
}

// Reads the picture back from the item's own image, so a tap can save and preview what is on
// screen without another download. Null when the item has no thumbnail widget.
std::shared_ptr<const engine::Texture> GalleryView::ShownPicture(engine::GameObject& item) const {
    const GalleryItemData data = GetGalleryItemData(item);
    return data.Thumbnail ? data.Thumbnail->sprite : nullptr;
}

// Virtual so that the demo view can put its fixed account here; GetBaseURL and GallerySceneView's
// thumbnail addresses then follow that account.
std::string GalleryView::GetUserID() const {
    return engine::PlayerPrefs::GetString(PrefsKey::UserID);
}

std::string GalleryView::GetBaseURL() const {
    return ThumbnailAddress::StorageBase() + GetUserID() + "/";
}

// --- classrooms

void GalleryClassroomView::Awake() {
    // Loaded up front because taps compare against this list and save all of it; without the load,
    // the next save would leave out the earlier entries.
    offlineClassrooms = LoadCache<std::vector<Classroom>>(BrowsingCache::ClassroomFile);
}

bool GalleryClassroomView::Accepts(const GalleryModel& model) const {
    return std::holds_alternative<std::vector<ClassroomData>>(model);
}

// Call only after Accepts has returned true, as std::get throws for any other alternative.
void GalleryClassroomView::Keep(const GalleryModel& model) {
    classroomData = std::get<std::vector<ClassroomData>>(model);
}

std::int32_t GalleryClassroomView::EntryCount() const {
    return static_cast<std::int32_t>(classroomData.size());
}

// The address comes ready-made from the entry, while the scene views build theirs from a user ID
// and the scene's name. An index past the kept list makes at() throw.
GalleryView::ItemSetup GalleryClassroomView::Describe(std::size_t index) const {
    const ClassroomData& data = classroomData.at(index);
    return {data.ThumbnailURL,
            BrowsingCache::SavedThumbnailPath(data.ClassroomModel.name),
            data.ClassroomModel.name,
            data.ClassroomModel.author,
            "Download Classroom Thumbnail Network Error : ",
            "Download Classroom Thumbnail HTTP Error : "};
}

void GalleryClassroomView::OnItemTapped(std::size_t index, engine::GameObject& item) {
    if (index >= classroomData.size())
        return;
    // A copy, so the name and uid stay valid even if a listener of the event below replaces
    // classroomData.
    const Classroom classroom = classroomData[index].ClassroomModel;
    // Only a classroom with no equal entry is added and saved, so repeated taps do not make the
    // file grow.
    if (std::find(offlineClassrooms.begin(), offlineClassrooms.end(), classroom) ==
        offlineClassrooms.end()) {
        offlineClassrooms.push_back(classroom);
        SaveCache(BrowsingCache::ClassroomFile, offlineClassrooms);
    }
    // Offline, the picture was read from this same path or is the fallback, so there is nothing
    // new to save.
    if (!IsOfflineMode())
        SavePicture(ShownPicture(item), BrowsingCache::SavedThumbnailPath(classroom.name));
    // Both preferences are written before the event, so its listeners already find the new
    // classroom. GalleryClassroomSceneView uses the saved uid as its cache key.
    engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomName, classroom.name);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, classroom.uid);
    OnClassroomClicked.Invoke(classroom.name, classroom.uid);
}

// --- scenes

bool GallerySceneViewBase::Accepts(const GalleryModel& model) const {
    return std::holds_alternative<SceneListModel>(model);
}

void GallerySceneViewBase::Keep(const GalleryModel& model) {
    sceneListModel = std::get<SceneListModel>(model);
}

std::int32_t GallerySceneViewBase::EntryCount() const {
    return static_cast<std::int32_t>(sceneListModel.scene_list.size());
}

void GallerySceneViewBase::ShowPreview(engine::GameObject& item) {
    if (PreviewPopUp* preview = previewPopup.Get()) {
        preview->GetGameObject().SetActive(true);
        preview->ChangeThumbnail(ShownPicture(item));
        const GalleryItemData data = GetGalleryItemData(item);
        // Copies the texts from the item's widgets to the popup's, name to name and author to
        // author. A pair with either side missing is skipped.
        for (auto [from, to] : {std::pair{data.Name, preview->nameText.Get()},
                                std::pair{data.Author, preview->authorText.Get()}}) {
            if (from && to)
                to->SetText(from->GetText());
        }
    }
}

void GalleryClassroomSceneView::Awake() {
    offlineClassroomScenes = LoadCache<std::map<std::string, std::vector<SceneFacadeModel>>>(
        BrowsingCache::ClassroomSceneFile);
}

// panelClosed starts out true and AfterItemSetup clears it, so a second call with no item set up
// in between raises nothing.
void GalleryClassroomSceneView::ClosePanel() {
    if (panelClosed)
        return;
    onPanelClosed.Invoke();
    panelClosed = true;
}

// Scenes of one classroom can have different owners, so the address uses each scene's owner_uid,
// where GallerySceneView uses one user ID for its whole list.
GalleryView::ItemSetup GalleryClassroomSceneView::Describe(std::size_t index) const {
    const SceneFacadeModel& scene = sceneListModel.scene_list.at(index);
    return {ThumbnailAddress::Of(ThumbnailAddress::StorageBase(), scene.owner_uid, scene.name),
            BrowsingCache::SavedThumbnailPath(scene.name),
            scene.name,
            scene.author,
            "Download Classroom Scene Thumbnail Network Error : ",
            "Download Classroom Scene Thumbnail HTTP Error : "};
}

void GalleryClassroomSceneView::OnItemTapped(std::size_t index, engine::GameObject& item) {
    if (index >= sceneListModel.scene_list.size())
        return;
    const SceneFacadeModel scene = sceneListModel.scene_list[index];
    // The saved scenes are grouped by classroom, under the uid that GalleryClassroomView stored on
    // its tap. A scene in two classrooms is therefore kept once under each.
    const std::string key = engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID);
    auto entry = offlineClassroomScenes.find(key);
    // The first scene tapped in a classroom creates its entry, a further one is appended, and a
    // known one changes nothing; the file is written only in the first two cases.
    if (entry == offlineClassroomScenes.end()) {
        offlineClassroomScenes[key] = {scene};
        SaveCache(BrowsingCache::ClassroomSceneFile, offlineClassroomScenes);
    } else if (std::find(entry->second.begin(), entry->second.end(), scene) ==
               entry->second.end()) {
        entry->second.push_back(scene);
        SaveCache(BrowsingCache::ClassroomSceneFile, offlineClassroomScenes);
    }
    SavePicture(ShownPicture(item), BrowsingCache::SavedThumbnailPath(scene.name));
    WriteSceneEntryPreferences(scene, scene.owner_uid, true);
    ShowPreview(item);
}

void GallerySceneView::Awake() {
    // The file name is virtual, so the demo scenes are read from and saved to a file of their own
    // and do not mix with the user's.
    offlineSceneFacadeModels = LoadCache<std::vector<SceneFacadeModel>>(GetSaveFileName());
}

GalleryView::ItemSetup GallerySceneView::Describe(std::size_t index) const {
    const SceneFacadeModel& scene = sceneListModel.scene_list.at(index);
    return {ThumbnailAddress::Of(ThumbnailAddress::StorageBase(), GetUserID(), scene.name),
            BrowsingCache::SavedThumbnailPath(scene.name),
            scene.name,
            scene.author,
            "Download Scene Thumbnail Network Error : ",
            "Download Scene Thumbnail HTTP Error : "};
}

void GallerySceneView::OnItemTapped(std::size_t index, engine::GameObject& item) {
    if (index >= sceneListModel.scene_list.size())
        return;
    const SceneFacadeModel scene = sceneListModel.scene_list[index];
    // Compares whole scene records: one that differs from the saved entries under the record's
    // equality is added as a new entry, and the old one stays.
    if (std::find(offlineSceneFacadeModels.begin(), offlineSceneFacadeModels.end(), scene) ==
        offlineSceneFacadeModels.end()) {
        offlineSceneFacadeModels.push_back(scene);
        SaveCache(GetSaveFileName(), offlineSceneFacadeModels);
    }
    if (!IsOfflineMode())
        SavePicture(ShownPicture(item), BrowsingCache::SavedThumbnailPath(scene.name));
    // Written before the preview opens, so that entering from the preview already finds this
    // scene's preferences.
    WriteSceneEntryPreferences(scene, GetUserID(), false);
    ShowPreview(item);
}

}  // namespace orvana
