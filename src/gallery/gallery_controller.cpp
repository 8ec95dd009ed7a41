// Gallery list loads and the classroom thumbnail lookup.
#include "src/gallery/gallery_controller.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/world.h"
#include "src/browsing/browsing_context.h"
#include "src/classrooms/classroom.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/constant_strings.h"
#include "src/gallery/gallery_view.h"
#include "src/gallery/scene_collection_controller.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"
#include "src/server_calls/cloud_function_call.h"

namespace orvana {
namespace {

// Loads the gallery's lists from the server or, offline, from the browsing cache, and hands them
// to a view. LoadItem is the shared path: the controllers supply the address, form, cache reader
// and success handler. Load waits for a running token fetch, posts the form and passes the outcome
// to one handler. The base OnSuccess stores the reply in ResultJson, which the other OnSuccess
// versions then parse, so they call it first. Classrooms need a second round of calls for their
// thumbnails before they are shown.
void LogLine(std::string_view prefix, const CloudFunctionCall& call) {
    LogHandler::WriteToViewerLog(std::string(prefix) + call.Request()->Error());
}

template <class T>
T ReadResult(const std::string& json) {
    // Text that does not parse gives a default-constructed value, so the view gets an empty list
    // rather than an error.
    T value{};
    Json tree;
    if (ParseJsonText(json, tree))
        ReadValue(tree, value);
    return value;
}

void Show(GalleryView* view, const GalleryModel& model, std::string_view source) {
    if (!view)
        return;
    // Set before the update so that the view can tell cached from server data while it draws.
    view->source = std::string(source);
    view->UpdateDisplay(model);
}

}  // namespace

void GalleryController::OnNetworkError(const CloudFunctionCall& call) {
    LogLine(std::string(ErrorLogName()) + " Network Error : ", call);
}

void GalleryController::OnHttpError(const CloudFunctionCall& call) {
    LogLine(std::string(ErrorLogName()) + " HTTP Error : ", call);
}

void GalleryController::LoadItem() {
    onLoadItem.Invoke();
    SetShown(placeholder, true);
    // The cache is read within this call, so offline the placeholder is hidden again before
    // LoadItem returns; online, hiding it is left to the tasks.
    if (IsOfflineMode()) {
        LoadItemFromCache();
        SetShown(placeholder, false);
        return;
    }
    // Ends the earlier load first, so two quick calls do not leave two Load tasks running side by
    // side.
    StopTask(load_);
    load_ = StartTask(Load());
}

engine::Task GalleryController::Load() {
    // Reset per load; GalleryClassroomController::OnSuccess sets it again when its lookup takes
    // over the placeholder.
    keep_placeholder_ = false;
    // Checks once per frame and holds the post back while a token is being fetched.
    while (TokenRefreshGate::FetchingToken(GetWorld()))
        co_await engine::NextFrame{};
    auto call = CloudFunctionCall::Post(URL(), PrepareData());
    CallGuard guard(call);
    co_await call->Wait();
    // Transport failures are tested before HTTP ones. What remains goes to OnSuccess, including
    // replies that hold no result, which is why OnSuccess tests IsResult.
    if (call->IsNetworkError())
        OnNetworkError(*call);
    else if (call->IsHttpError())
        OnHttpError(*call);
    else
        OnSuccess(*call);
    // Read after the handlers have run, since OnSuccess may have set it. Failed loads reach this
    // too and hide the placeholder.
    if (!keep_placeholder_)
        SetShown(placeholder, false);
}

void GalleryController::OnSuccess(const CloudFunctionCall& call) {
    if (call.IsResult())
        ResultJson = DumpJsonText(call.Result());
}

// --- classrooms

std::string_view GalleryClassroomController::URL() const {
    return AppSettings::GetViewerClassroomListURL();
}

void GalleryClassroomController::LoadItemFromCache() {
    auto cached = BinarySaveHandler<std::vector<Classroom>>().LoadData(
        BrowsingCache::Directory(), BrowsingCache::ClassroomFile);
    // Without a cached list the view is left untouched.
    if (!cached)
        return;
    std::vector<ClassroomData> list;
    // Cached classrooms carry no thumbnail address, hence the empty first field.
    for (Classroom& classroom : *cached)
        list.push_back({"", std::move(classroom)});
    Show(view.Get(), list, "cache");
}

std::string_view GalleryClassroomController::ErrorLogName() const {
    return "Load Classroom";
}

void GalleryClassroomController::OnSuccess(const CloudFunctionCall& call) {
    GalleryController::OnSuccess(call);
    // The list shows once every classroom's thumbnail has been looked up.
    keep_placeholder_ = true;
    // A task of its own, so Load can finish now while LookUpThumbnails hides the placeholder at
    // its end.
    StartTask(LookUpThumbnails());
}

engine::Task GalleryClassroomController::LookUpThumbnails() {
    const auto model = ReadResult<ClassroomCollectionModel>(ResultJson);
    std::vector<ClassroomData> list;
    // Asks for one classroom at a time, which keeps the server's order. A failed lookup is logged
    // and leaves the address empty, but the classroom is still listed.
    for (const Classroom& classroom : model.classroom_list) {
        OrvanaForm data;
        data.Fill("classroom_uid", classroom.uid);
        auto call = CloudFunctionCall::Post(AppSettings::GetSceneListFromClassroomIDURL(), data);
        CallGuard guard(call);
        co_await call->Wait();
        std::string thumbnail;
        if (call->IsNetworkError()) {
            LogLine("Load Classroom Thumbnail URL Network Error : ", *call);
        } else if (call->IsHttpError()) {
            LogLine("Load Classroom Thumbnail URL HTTP Error : ", *call);
        } else if (call->IsError()) {
            LogHandler::WriteToViewerLog("Contain Error");
        } else if (call->IsResult()) {
            const auto scenes = call->ResultAs<SceneListModel>();
            // The first scene's thumbnail stands for the classroom; one without scenes keeps an
            // empty address.
            if (!scenes.scene_list.empty()) {
                const SceneFacadeModel& first = scenes.scene_list.front();
                thumbnail = ThumbnailAddress::Of(ThumbnailAddress::StorageBase(), first.owner_uid,
                                                 first.name);
            }
        }
        list.push_back({thumbnail, classroom});
    }
    Show(view.Get(), list, "server");
    SetShown(placeholder, false);
}

// --- classroom scenes

void GalleryClassroomSceneController::Awake() {
    // Remembers the view that got the listener, so OnDestroy removes it from that one even if
    // galleryClassroomView has been changed since.
    subscribed_ = galleryClassroomView;
    if (GalleryClassroomView* classrooms = subscribed_.Get()) {
        // The listener captures this directly, so it must be removed before the controller goes,
        // as OnDestroy does.
        listener_ = classrooms->OnClassroomClicked.AddListener(
            [this](const std::string& name, const std::string& uid) {
                LoadClassroomScene(name, uid);
            });
    }
}

void GalleryClassroomSceneController::OnDestroy() {
    if (GalleryClassroomView* classrooms = subscribed_.Get())
        classrooms->OnClassroomClicked.RemoveListener(listener_);
}

void GalleryClassroomSceneController::LoadClassroomScene(const std::string& classroomName,
                                                         const std::string& uid) {
    if (engine::Text* heading = classroomNameText.Get())
        heading->SetText(classroomName);
    // Must be set before LoadItem, because both PrepareData and LoadItemFromCache read it.
    classRoomIDtoLoad = uid;
    LoadItem();
}

std::string_view GalleryClassroomSceneController::URL() const {
    return AppSettings::GetSceneListFromClassroomIDURL();
}

OrvanaForm GalleryClassroomSceneController::PrepareData() const {
    OrvanaForm data;
    data.Fill("classroom_uid", classRoomIDtoLoad);
    return data;
}

void GalleryClassroomSceneController::LoadItemFromCache() {
    auto cached =
        BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>().LoadData(
            BrowsingCache::Directory(), BrowsingCache::ClassroomSceneFile);
    if (!cached)
        return;
    // The cache holds entries for classrooms from which a scene was opened; for others the view
    // stays as it is.
    auto entry = cached->find(classRoomIDtoLoad);
    if (entry == cached->end())
        return;
    SceneListModel model;
    model.scene_list = std::move(entry->second);
    Show(view.Get(), model, "cache");
}

std::string_view GalleryClassroomSceneController::ErrorLogName() const {
    return "Load Classroom Scene";
}

void GalleryClassroomSceneController::OnSuccess(const CloudFunctionCall& call) {
    GalleryController::OnSuccess(call);
    Show(view.Get(), ReadResult<SceneListModel>(ResultJson), "server");
}

// --- own and demo scenes

std::string_view GallerySceneController::URL() const {
    return AppSettings::GetSceneListURL();
}

// LoadItemFromCache reads the file named here; the demo controller names a different one.
std::string_view GallerySceneController::CacheFile() const {
    return BrowsingCache::SceneFile;
}

void GallerySceneController::LoadItemFromCache() {
    auto cached = BinarySaveHandler<std::vector<SceneFacadeModel>>().LoadData(
        BrowsingCache::Directory(), CacheFile());
    if (!cached)
        return;
    SceneListModel model;
    model.scene_list = std::move(*cached);
    Show(view.Get(), model, "cache");
}

std::string_view GallerySceneController::ErrorLogName() const {
    return "Load Scene";
}

void GallerySceneController::OnSuccess(const CloudFunctionCall& call) {
    GalleryController::OnSuccess(call);
    Show(view.Get(), ReadResult<SceneListModel>(ResultJson), "server");
}

std::string_view GalleryDemoSceneController::URL() const {
    return ConstantStrings::APIGetSceneDemo;
}

OrvanaForm GalleryDemoSceneController::PrepareData() const {
    OrvanaForm data;
    // The demo list is requested for the current language, so a language change takes effect with
    // the next load.
    data.Fill("language", CurrentLanguageName(GetWorld()));
    return data;
}

std::string_view GalleryDemoSceneController::ErrorLogName() const {
    return "Load Demo Scene";
}

std::string_view GalleryDemoSceneController::CacheFile() const {
    return BrowsingCache::DemoSceneFile;
}

}  // namespace orvana
