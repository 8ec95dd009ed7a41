// Classroom and classroom-scene lists of the list layout.
#include "src/gallery/classroom_collection_panel.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/net/http_request.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"
#include "src/gallery/gallery_view.h"
#include "src/localization/placeholders.h"
#include "src/localization/text_localization_manager.h"
#include "src/records/binary_save_handler.h"
#include "src/records/texture_files.h"
#include "src/scene_entry/scene_selection.h"
#include "src/widgets/list_view.h"
#include "src/widgets/page_controller.h"

namespace orvana {
namespace {

// Fills the list layout's classroom and scene pages and turns taps into opening a classroom or
// entering the viewer. A model update lays out the ListView, pairs item i with entry i and gives
// the item its action. Classroom items can be tapped at once; scene items start with the
// still-loading action, which SetUpItem replaces after the picture step. Tapped entries join the
// lists that Awake read from the browsing cache and are saved with them, so Awake has to run
// before the first tap.
constexpr std::size_t kMaxClassroomPictureBytes = std::size_t(16) << 20;
constexpr std::string_view kViewerScreen = "SceneLoader";

// Null when the item's template lacks the child or the child has no Text, so callers test the
// result.
engine::Text* Caption(engine::GameObject& item) {
    engine::Transform* t = item.GetTransform().Find("Caption/Text");
    return t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
}

engine::Image* ImageAt(engine::GameObject& item, std::string_view path) {
    engine::Transform* t = item.GetTransform().Find(path);
    return t ? t->GetGameObject().GetComponent<engine::Image>() : nullptr;
}

// Gives an item one action: its button's, which a touch and a controller press both raise (the
// item's controller button, when its template has one, raises the button's event).
void SetItemAction(engine::GameObject& item, const std::function<void()>& action) {
    if (auto* button = item.GetComponent<engine::Button>()) {
        // Clearing first leaves one action per button: SetUpItem calls this twice for an item, and
        // the second action must replace the notice, not join it.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(action);
    }
}

// Hides the text's object after `seconds`; runs as a task of the text itself.
engine::Task HideAfter(engine::Handle<engine::Text> text, double seconds) {
    co_await engine::WaitSeconds{seconds};
    // Read again after the wait, since the text may have been destroyed in the meantime.
    if (engine::Text* shown = text.Get())
        shown->GetGameObject().SetActive(false);
}

}  // namespace

void SceneItemDisabler::SetButtons(bool on) {
    for (engine::Button* button : GetGameObject().GetComponentsInChildren<engine::Button>(true))
        button->interactable = on;
}

void ClassroomCollectionPanel::Awake() {
    // With nothing to load, the list starts empty and the first tapped classroom begins it.
    offlineClassrooms = BinarySaveHandler<std::vector<Classroom>>()
                            .LoadData(BrowsingCache::Directory(), BrowsingCache::ClassroomFile)
                            .value_or(std::vector<Classroom>{});
}

void ClassroomCollectionPanel::UpdateDisplay(const ClassroomCollectionModel& model) {
    ListView* view = classroomsView.Get();
    if (!view)
        return;
    view->ClearContainers();
    view->DisplayView(static_cast<std::int32_t>(model.classroom_list.size()));
    if (PageController* pages = scenePageController.Get())
        pages->ResetPage();
    const auto items = view->GetAllContentItems();
    engine::Handle<ClassroomCollectionPanel> self(this);
    // Bounded by both sizes, so a view that returns fewer or more items than the model has entries
    // is not indexed past its end.
    for (std::size_t i = 0; i < items.size() && i < model.classroom_list.size(); ++i) {
        // A copy, because the tap action below outlives the model reference.
        const Classroom classroom = model.classroom_list[i];
        if (engine::Text* caption = Caption(*items[i]))
            caption->SetText(classroom.name + "\n" + classroom.author);
        // Pages count from 1: with 6 items per container, index 5 gives 5 / 6 + 1 = 1 and index 6
        // gives 2. The max keeps a container size of 0 from dividing by zero.
        GalleryEvents::TileShown().Invoke(
            classroom.name, static_cast<int>(i) / std::max(view->contentPerContainer, 1) + 1);
        // Captures a handle rather than this, so a tap that comes after the panel is gone does
        // nothing.
        SetItemAction(*items[i], [self, classroom] {
            if (ClassroomCollectionPanel* panel = self.Get())
                panel->OnClassroomTapped(classroom);
        });
    }
}

void ClassroomCollectionPanel::OnClassroomTapped(const Classroom& classroom) {
    // Added and saved on the first tap; a classroom already in the list causes no write.
    if (std::find(offlineClassrooms.begin(), offlineClassrooms.end(), classroom) ==
        offlineClassrooms.end()) {
        offlineClassrooms.push_back(classroom);
        BinarySaveHandler<std::vector<Classroom>>().SaveData(
            BrowsingCache::Directory(), BrowsingCache::ClassroomFile, offlineClassrooms);
    }
    SetShown(classroomPanelParent, false);
    SetShown(classroomScenePanelParent, true);
    // Both keys are read later: the name by UpdateExitClassroomText, the uid by
    // ClassroomSceneCollectionPanel::OnSceneTapped as the key under which it remembers a scene.
    engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomName, classroom.name);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, classroom.uid);
    if (ClassroomSceneCollectionController* scenes = classroomSceneController.Get())
        scenes->StartLoadSceneList(classroom.uid);
}

void ClassroomCollectionPanel::UpdateExitClassroomText() {
    engine::Text* text = exitClassroomText.Get();
    if (!text)
        return;
    // The name goes in after translation, so the lookup key stays the same for all classrooms and
    // a translation can place [name] where its grammar needs it. Untranslated, "Biology" gives
    // "You have left the Biology".
    text->SetText(ReplaceAll(TextLocalizationManager::GetTranslatedText(kLeftText), "[name]",
                             engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomName)));
    // The notice times itself: a task of this panel would end when a tapped classroom hides the
    // panel, and leave the notice up for good.
    text->StopTask(exit_text_timer_);
    // The new timer starts from zero: for exits at 0 s and 2 s the text hides at 5 s, whereas the
    // first timer, left running, would hide it at 3 s.
    exit_text_timer_ = text->StartTask(HideAfter(exitClassroomText, kExitTextSeconds));
}

// Returns no items without a view; the callers' loops are bounded by the item count and then do
// nothing.
std::vector<engine::GameObject*> ListLayoutScenePanel::DisplayItems(std::size_t count) {
    ListView* view = scenesView.Get();
    if (!view)
        return {};
    view->DisplayView(static_cast<std::int32_t>(count));
    if (PageController* pages = scenePageController.Get())
        pages->ResetPage();
    return view->GetAllContentItems();
}

void ListLayoutScenePanel::StillLoading() {
    SetShown(sceneStillLoadingPanel, true);
    if (SceneItemDisabler* disabler = sceneItemDisabler.Get())
        disabler->DisableSceneItem();
    // A nonzero id means the listener is already registered, so repeated taps during one wait add
    // it once. SetUpItem sets the id back to 0 when a picture request ends.
    if (!disable_warning_)
        disable_warning_ = onNotificationActive.AddListener([this] { DisableWarning(); });
}

void ListLayoutScenePanel::DisableWarning() {
    SetShown(sceneStillLoadingPanel, false);
    if (SceneItemDisabler* disabler = sceneItemDisabler.Get())
        disabler->EnableSceneItem();
}

// Runs as one task per item and takes its arguments by value, since the caller's data may be gone
// when the wait ends. Online it fetches the thumbnail, offline it reads the saved one, then fills
// the item and swaps in the entering action. An online item without a usable picture returns early
// and keeps the still-loading action.
engine::Task ListLayoutScenePanel::SetUpItem(engine::Handle<engine::GameObject> item,
                                             SceneFacadeModel scene, std::string userId,
                                             std::shared_ptr<const engine::Texture> authorPhoto,
                                             int page) {
    engine::GameObject* object = item.Get();
    if (!object)
        co_return;
    engine::Handle<ListLayoutScenePanel> self(this);
    SetItemAction(*object, [self] {
        if (ListLayoutScenePanel* panel = self.Get())
            panel->StillLoading();
    });
    // The same path EnterScene saves to, so offline the item shows the picture stored when the
    // scene was last entered with one.
    const std::string savePath = BrowsingCache::SavedThumbnailPath(scene.name);
    std::shared_ptr<const engine::Texture> picture;
    if (!IsOfflineMode()) {
        auto request = SendPictureRequest(
            ThumbnailAddress::Of(ThumbnailAddress::SceneModelUrl(), userId, scene.name));
        // Tied to the task's scope, so a task that ends during the wait does not leave its request
        // running.
        engine::AbortUnlessDone guard(request);
        co_await engine::WaitFor(request);
        // Raised before the picture is checked, so a failed request lifts the notice too. It must
        // come before the removal below: the listener is DisableWarning, which hides the notice.
        onNotificationActive.Invoke();
        if (SceneItemDisabler* disabler = sceneItemDisabler.Get())
            disabler->EnableSceneItem();
        if (disable_warning_) {
            // Removed and zeroed together, so that the next tap on a waiting item can register it
            // again.
            onNotificationActive.RemoveListener(disable_warning_);
            disable_warning_ = 0;
        }
        picture = PictureOf(*request);
        if (!picture)
            co_return;
    } else {
        picture = OrvanaHelper::LoadTextureFromDisk(savePath);
    }
    // Looked up again because the item may have been destroyed while the request ran.
    object = item.Get();
    if (!object)
        co_return;
    if (engine::Image* screens = ImageAt(*object, "Screens"))
        screens->sprite = picture;
    if (engine::Image* photo = ImageAt(*object, "Caption/AuthorPhoto"); photo && authorPhoto)
        photo->sprite = authorPhoto;
    if (engine::Text* caption = Caption(*object))
        caption->SetText(scene.name + "\n" + scene.author);
    GalleryEvents::TileShown().Invoke(scene.name, page);
    // Replaces the still-loading action set at the top. Scene and picture are captured by value,
    // which keeps the texture alive for EnterScene to save.
    SetItemAction(*object, [self, scene, picture] {
        if (ListLayoutScenePanel* panel = self.Get())
            panel->OnSceneTapped(scene, picture);
    });
}

void ListLayoutScenePanel::EnterScene(const SceneFacadeModel& scene, const std::string& authorId,
                                      bool classroomScene,
                                      const std::shared_ptr<const engine::Texture>& picture) {
    // An absent or zero-width picture is not written, so it cannot replace a thumbnail saved
    // earlier.
    if (picture && picture->width > 0)
        OrvanaHelper::SaveTextureToDiskPNG(*picture, BrowsingCache::SavedThumbnailPath(scene.name));
    // Written before the screen changes, because the viewer takes the scene to open from these
    // preferences.
    WriteSceneEntryPreferences(scene, authorId, classroomScene);
    GetWorld().LoadScene(std::string(kViewerScreen));
}

void ClassroomSceneCollectionPanel::Awake() {
    // Maps a classroom's uid to the scenes opened from it; GalleryClassroomSceneController reads
    // the same file when offline.
    classroomScenes = BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>()
                          .LoadData(BrowsingCache::Directory(), BrowsingCache::ClassroomSceneFile)
                          .value_or(std::map<std::string, std::vector<SceneFacadeModel>>{});
}

void ClassroomSceneCollectionPanel::UpdateDisplay(const SceneListModel* model,
                                                  std::string_view /*message*/) {
    // A null model leaves the items on screen as they are.
    if (!model || !scenesView)
        return;
    const auto items = DisplayItems(model->scene_list.size());
    const int perPage = std::max(scenesView->contentPerContainer, 1);
    for (std::size_t i = 0; i < items.size() && i < model->scene_list.size(); ++i) {
        const SceneFacadeModel& scene = model->scene_list[i];
        // Thumbnails are looked up under the scene's owner, who need not be the signed-in user.
        // There is no author photo here, so "Caption/AuthorPhoto" is left alone.
        StartTask(SetUpItem(items[i], scene, scene.owner_uid, nullptr,
                            static_cast<int>(i) / perPage + 1));
    }
}

void ClassroomSceneCollectionPanel::OnSceneTapped(const SceneFacadeModel& scene,
                                                  std::shared_ptr<const engine::Texture> picture) {
    const std::string key = engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID);
    // Creates an empty list the first time a scene of this classroom is tapped.
    auto& list = classroomScenes[key];
    if (std::find(list.begin(), list.end(), scene) == list.end()) {
        list.push_back(scene);
        BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>().SaveData(
            BrowsingCache::Directory(), BrowsingCache::ClassroomSceneFile, classroomScenes);
    }
    EnterScene(scene, scene.owner_uid, true, picture);
}

void ClassroomSceneCollectionPanel::BackToClassroom() {
    // The notice may still be up from a tap on a waiting item, so it is hidden before listeners
    // switch the view.
    SetShown(sceneStillLoadingPanel, false);
    backToClassroomEvent.Invoke();
}

void SceneCollectionPanel::Awake() {
    SetShown(sceneStillLoadingPanel, false);
    offlineSceneFacadeModels = BinarySaveHandler<std::vector<SceneFacadeModel>>()
                                   .LoadData(BrowsingCache::Directory(), BrowsingCache::SceneFile)
                                   .value_or(std::vector<SceneFacadeModel>{});
    engine::Handle<SceneCollectionPanel> self(this);
    // Holds a handle because a copy of this function may be kept beyond the panel's life.
    LoadNotif = [self] {
        if (SceneCollectionPanel* panel = self.Get())
            panel->StillLoading();
    };
}

void SceneCollectionPanel::UpdateDisplay(const SceneListModel* model,
                                         std::string_view /*message*/) {
    if (!model || !scenesView)
        return;
    const auto shown = DisplayItems(model->scene_list.size());
    // Handles instead of raw pointers: items can be destroyed while the author picture loads, and
    // SetUpItem then finds null and returns.
    std::vector<engine::Handle<engine::GameObject>> items(shown.begin(), shown.end());
    const int perPage = std::max(scenesView->contentPerContainer, 1);
    if (IsOfflineMode()) {
        // Offline there is nothing to wait for, so the items start at once with the picture that
        // SetUpWithAuthorPicture saved earlier.
        StartItems(items, model->scene_list, perPage,
                   OrvanaHelper::LoadTextureFromDisk(BrowsingCache::ProfilePicturePath()));
    } else {
        StartTask(SetUpWithAuthorPicture(std::move(items), model->scene_list, perPage,
                                         model->profilePictureUrl));
    }
}

engine::Task SceneCollectionPanel::SetUpWithAuthorPicture(
    std::vector<engine::Handle<engine::GameObject>> items, std::vector<SceneFacadeModel> scenes,
    int perPage, std::string pictureUrl) {
    auto request = engine::HttpRequest::Get(std::move(pictureUrl));
    // Both headers ask HTTP caches for a fresh copy, so a picture replaced under the same address
    // is not served stale.
    request->SetHeader("Cache-Control", "max-age=0, no-cache, no-store");
    request->SetHeader("Pragma", "no-cache");
    // The cap is 16 << 20 = 16,777,216 bytes and has to be set before the request is sent.
    request->SetMaxResponseBytes(kMaxClassroomPictureBytes);
    engine::AbortUnlessDone guard(request);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);
    auto author = PictureOf(*request);
    if (!author)
        co_return;
    OrvanaHelper::SaveTextureToDiskPNG(*author, BrowsingCache::ProfilePicturePath());
    StartItems(items, scenes, perPage, author);
}

// Expects perPage to be at least 1, which UpdateDisplay ensures. With 4 per page, index 9 is
// reported as page 9 / 4 + 1 = 3.
void SceneCollectionPanel::StartItems(const std::vector<engine::Handle<engine::GameObject>>& items,
                                      const std::vector<SceneFacadeModel>& scenes, int perPage,
                                      const std::shared_ptr<const engine::Texture>& authorPhoto) {
    const std::string userId = engine::PlayerPrefs::GetString(PrefsKey::UserID);
    for (std::size_t i = 0; i < items.size() && i < scenes.size(); ++i)
        StartTask(
            SetUpItem(items[i], scenes[i], userId, authorPhoto, static_cast<int>(i) / perPage + 1));
}

void SceneCollectionPanel::OnSceneTapped(const SceneFacadeModel& scene,
                                         std::shared_ptr<const engine::Texture> picture) {
    // Saved here for offline use, where GallerySceneController lists the same file.
    if (std::find(offlineSceneFacadeModels.begin(), offlineSceneFacadeModels.end(), scene) ==
        offlineSceneFacadeModels.end()) {
        offlineSceneFacadeModels.push_back(scene);
        BinarySaveHandler<std::vector<SceneFacadeModel>>().SaveData(
            BrowsingCache::Directory(), BrowsingCache::SceneFile, offlineSceneFacadeModels);
    }
    EnterScene(scene, engine::PlayerPrefs::GetString(PrefsKey::UserID), false, picture);
}

void SceneCollectionPanel::OnRefresh() {
    SetShown(sceneStillLoadingPanel, false);
}

}  // namespace orvana
