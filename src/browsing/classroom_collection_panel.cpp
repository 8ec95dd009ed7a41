// Classroom and classroom-scene lists of the list layout.
#include "src/browsing/classroom_collection_panel.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/net/http.h"
#include "engine/net/http_request.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/browsing/gallery_view.h"
#include "src/browsing/list_view.h"
#include "src/browsing/page_controller.h"
#include "src/browsing/scene_selection.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/text_localization_manager.h"
#include "src/records/binary_save_handler.h"
#include "src/records/texture_files.h"

namespace orvana {
namespace {

// Fills the classroom list and the scene list of an opened classroom, and remembers on the device
// what the user opens. A classroom tap stores the classroom's name and uid in the preferences and
// starts the scene load; the scene panel later reads that uid as the key under which opened scenes
// are kept. Each scene tile is set up by its own task, whose taps only show a notice until the
// picture is there. A tap after that saves scene and picture, writes the viewer's preferences and
// loads the viewer, in that order.
constexpr std::size_t kMaxPictureBytes = std::size_t(16) << 20;
constexpr std::string_view kViewerScreen = "SceneLoader";

// Gives null when the item has no such child or the child has no text; callers then leave the
// caption out and carry on with the tile.
engine::Text* Caption(engine::GameObject& item) {
    engine::Transform* t = item.GetTransform().Find("Caption/Text");
    return t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
}

engine::Image* Screens(engine::GameObject& item) {
    engine::Transform* t = item.GetTransform().Find("Screens");
    return t ? t->GetGameObject().GetComponent<engine::Image>() : nullptr;
}

}  // namespace

// Only the interactable flag changes. The click listeners stay in place, so enabling brings back
// whatever tap was set last.
void SceneItemDisabler::SetButtons(bool on) {
    for (engine::Button* button : GetGameObject().GetComponentsInChildren<engine::Button>(true))
        button->interactable = on;
}

// With no readable cache the list starts empty, and the first tapped classroom then creates the
// saved list.
void ClassroomCollectionPanel::Awake() {
    offlineClassrooms = BinarySaveHandler<std::vector<Classroom>>()
                            .LoadData(BrowsingCache::Directory(), BrowsingCache::ClassroomFile)
                            .value_or(std::vector<Classroom>{});
}

// The smaller of item count and model count bounds the loop, so a view that made fewer or more
// items than asked for is never indexed out of range.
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
    for (std::size_t i = 0; i < items.size() && i < model.classroom_list.size(); ++i) {
        // A copy, because the tap listener outlives this call and the model passed in by
        // reference.
        const Classroom classroom = model.classroom_list[i];
        if (engine::Text* caption = Caption(*items[i]))
            caption->SetText(classroom.name + "\n" + classroom.author);
        // Pages count from 1: with 6 tiles to a container, index 7 gives 7 / 6 + 1 = 2. The lower
        // bound of 1 prevents a division by zero when contentPerContainer is not set.
        GalleryEvents::TileShown().Invoke(
            classroom.name, static_cast<int>(i) / std::max(view->contentPerContainer, 1) + 1);
        if (auto* button = items[i]->GetComponent<engine::Button>()) {
            // Clears earlier listeners so that one tap opens one classroom even if the item was
            // set up before.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([self, classroom] {
                if (ClassroomCollectionPanel* panel = self.Get())
                    panel->OnClassroomTapped(classroom);
            });
        }
    }
}

void ClassroomCollectionPanel::OnClassroomTapped(const Classroom& classroom) {
    // Equality covers uid, name and author, so a classroom whose name has changed since it was
    // saved counts as new and is added beside the old entry.
    if (std::find(offlineClassrooms.begin(), offlineClassrooms.end(), classroom) ==
        offlineClassrooms.end()) {
        offlineClassrooms.push_back(classroom);
        BinarySaveHandler<std::vector<Classroom>>().SaveData(
            BrowsingCache::Directory(), BrowsingCache::ClassroomFile, offlineClassrooms);
    }
    SetShown(classroomPanelParent, false);
    SetShown(classroomScenePanelParent, true);
    // Written before the scene load starts: OnSceneTapped and the exit calls read the uid from
    // here, and the exit text reads the name.
    engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomName, classroom.name);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, classroom.uid);
    if (ClassroomSceneCollectionController* scenes = classroomSceneController.Get())
        scenes->StartLoadSceneList(classroom.uid);
}

void ClassroomCollectionPanel::UpdateExitClassroomText() {
    StartTask(HideExitTextLater());
}

// Fills in the text and hides it after three seconds. It does not switch the text on; whoever
// triggers it must have it visible.
engine::Task ClassroomCollectionPanel::HideExitTextLater() {
    if (engine::Text* text = exitClassroomText.Get()) {
        text->SetText(ReplaceAll(TextLocalizationManager::GetTranslatedText(kLeftText), "[name]",
                                 engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomName)));
    }
    co_await engine::WaitSeconds{3};
    // Looked up again, since the text may have gone during the wait.
    if (engine::Text* text = exitClassroomText.Get())
        text->GetGameObject().SetActive(false);
}

// The map goes from classroom uid to the scenes opened in that classroom.
void ClassroomSceneCollectionPanel::Awake() {
    classroomScenes = BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>()
                          .LoadData(BrowsingCache::Directory(), BrowsingCache::ClassroomSceneFile)
                          .value_or(std::map<std::string, std::vector<SceneFacadeModel>>{});
}

// A null model leaves the present tiles untouched. The message is not used here.
void ClassroomSceneCollectionPanel::UpdateDisplay(const SceneListModel* model,
                                                  std::string_view /*message*/) {
    ListView* view = scenesView.Get();
    if (!model || !view)
        return;
    view->DisplayView(static_cast<std::int32_t>(model->scene_list.size()));
    if (PageController* pages = scenePageController.Get())
        pages->ResetPage();
    const auto items = view->GetAllContentItems();
    const int perPage = std::max(view->contentPerContainer, 1);
    // Tiles load side by side and may finish in any order, so each task gets its page number and
    // its own copy of the scene up front.
    for (std::size_t i = 0; i < items.size() && i < model->scene_list.size(); ++i)
        StartTask(SetUpItem(items[i], model->scene_list[i], static_cast<int>(i) / perPage + 1));
}

void ClassroomSceneCollectionPanel::StillLoading() {
    SetShown(sceneStillLoadingPanel, true);
    if (SceneItemDisabler* disabler = sceneItemDisabler.Get())
        disabler->DisableSceneItem();
    // A nonzero id means the listener is already registered. Repeated taps during loading
    // therefore add no second one.
    if (!disable_warning_)
        disable_warning_ = onNotificationActive.AddListener([this] { DisableWarning(); });
}

void ClassroomSceneCollectionPanel::DisableWarning() {
    SetShown(sceneStillLoadingPanel, false);
    if (SceneItemDisabler* disabler = sceneItemDisabler.Get())
        disabler->EnableSceneItem();
}

// Gives the tile a provisional tap, gets the picture from the network or the disk, then sets the
// final tap. Offline there is no wait in between, so the provisional tap is replaced at once.
engine::Task ClassroomSceneCollectionPanel::SetUpItem(engine::Handle<engine::GameObject> item,
                                                      SceneFacadeModel scene, int page) {
    engine::GameObject* object = item.Get();
    if (!object)
        co_return;
    engine::Handle<ClassroomSceneCollectionPanel> self(this);
    auto* button = object->GetComponent<engine::Button>();
    if (button) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self] {
            if (ClassroomSceneCollectionPanel* panel = self.Get())
                panel->StillLoading();
        });
    }
    const std::string savePath = BrowsingCache::SavedThumbnailPath(scene.name);
    std::shared_ptr<const engine::Texture> picture;
    if (!IsOfflineMode()) {
        auto request = engine::HttpRequest::Get(
            ThumbnailAddress::Of(ThumbnailAddress::SceneModelUrl(), scene.owner_uid, scene.name));
        // The limit is 16 shifted left by 20 bits, 16,777,216 bytes.
        request->SetMaxResponseBytes(kMaxPictureBytes);
        engine::AbortUnlessDone guard(request);
        engine::Http::Send(request);
        co_await engine::WaitFor(request);
        // Runs after failure as well as success. The first thumbnail to finish ends the notice,
        // even while others are loading. The event must come before the listener is removed below,
        // or DisableWarning would not run.
        onNotificationActive.Invoke();
        if (SceneItemDisabler* disabler = sceneItemDisabler.Get())
            disabler->EnableSceneItem();
        if (disable_warning_) {
            onNotificationActive.RemoveListener(disable_warning_);
            disable_warning_ = 0;
        }
        if (request->Result() != engine::HttpResult::Success)
            co_return;
        auto decoded = engine::ImageCodec::Decode(request->Bytes());
        if (!decoded)
            co_return;
        picture = std::make_shared<const engine::Texture>(std::move(*decoded));
    } else {
        picture = OrvanaHelper::LoadTextureFromDisk(savePath);
    }
    // The tile may have been removed during the download, so the pointer from before the wait is
    // not reused unchecked.
    object = item.Get();
    if (!object)
        co_return;
    if (engine::Image* screens = Screens(*object))
        screens->sprite = picture;
    if (engine::Text* caption = Caption(*object))
        caption->SetText(scene.name + "\n" + scene.author);
    GalleryEvents::TileShown().Invoke(scene.name, page);
    if (button) {
        button->onClick.RemoveAllListeners();
        // The listener shares ownership of the picture, which keeps it available for saving at the
        // time of the tap.
        button->onClick.AddListener([self, scene, picture] {
            if (ClassroomSceneCollectionPanel* panel = self.Get())
                panel->OnSceneTapped(scene, picture);
        });
    }
}

void ClassroomSceneCollectionPanel::OnSceneTapped(const SceneFacadeModel& scene,
                                                  std::shared_ptr<const engine::Texture> picture) {
    using engine::PlayerPrefs;
    const std::string key = PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID);
    // The first scene opened in a classroom creates that classroom's empty list here.
    auto& list = classroomScenes[key];
    if (std::find(list.begin(), list.end(), scene) == list.end()) {
        list.push_back(scene);
        BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>().SaveData(
            BrowsingCache::Directory(), BrowsingCache::ClassroomSceneFile, classroomScenes);
    }
    // A missing or zero-width picture is not written. The path is the same one SetUpItem reads in
    // offline mode.
    if (picture && picture->width > 0)
        OrvanaHelper::SaveTextureToDiskPNG(*picture, BrowsingCache::SavedThumbnailPath(scene.name));
    WriteSceneEntryPreferences(scene, scene.owner_uid, true);
    // Comes last, so that the cache and the preferences are complete before the viewer starts.
    GetWorld().LoadScene(std::string(kViewerScreen));
}

void ClassroomSceneCollectionPanel::BackToClassroom() {
    SetShown(sceneStillLoadingPanel, false);
    backToClassroomEvent.Invoke();
}

}  // namespace orvana
