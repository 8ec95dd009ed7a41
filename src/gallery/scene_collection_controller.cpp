// Classroom and own scene lists for the list layout.
#include "src/gallery/scene_collection_controller.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/error_receiver.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/records/binary_save_handler.h"
#include "src/server_calls/cloud_function_call.h"
#include "src/server_calls/web_request_helper.h"

namespace orvana {

// Loads scene lists from the server, or from the device's saved copy when offline, and hands them
// to the observers. A load fills the controller's model and passes a pointer to it through
// UpdateAllObservers; a null pointer with a message reports a state that has no list. One loader
// asks for the scenes of a given classroom, the other first waits for a running token refresh and
// then asks for the scene list without an ID. Online loads run as tasks whose ID is kept for
// StopLoadSceneList.
std::string SceneListModel::ToString() const {
    std::string text;
    for (const SceneFacadeModel& scene : scene_list)
        text += scene.ToString();
    return text;
}

void SceneListObserverController::RegisterObserver(ISceneListObserver& observer) {
    views.emplace_back(&observer);
}

void SceneListObserverController::StopLoadSceneList() {
    if (loadSceneListProcess)
        StopTask(loadSceneListProcess);
}

void SceneListObserverController::UpdateAllObservers(const SceneListModel* shown,
                                                     std::string_view message) {
    // With nobody registered, the observers are collected from under observerParent and kept, so
    // later updates need no new search. Once one observer is registered by hand, this search no
    // longer happens.
    if (views.empty()) {
        if (engine::GameObject* parent = observerParent.Get()) {
            for (ISceneListObserver* observer :
                 parent->GetComponentsInChildren<ISceneListObserver>())
                views.emplace_back(observer);
        }
    }
    // Loops over a copy, because an observer that registers another one during its update would
    // grow views and invalidate the iteration.
    const auto listeners = views;
    for (const auto& view : listeners) {
        if (ISceneListObserver* v = view.Get())
            v->UpdateDisplay(shown, message);
    }
}

// Offline, the saved list is read within this call; online, the call returns while the task is
// still waiting for the reply.
void ClassroomSceneCollectionController::StartLoadSceneList(const std::string& classroomID) {
    if (IsOfflineMode()) {
        LoadSceneListFromCache(classroomID);
        return;
    }
    loadSceneListProcess = StartTask(LoadSceneList(classroomID));
}

// Takes the ID by value: the task goes on after its caller has returned, when a reference could
// already dangle.
engine::Task ClassroomSceneCollectionController::LoadSceneList(std::string classroomID) {
    SetShown(orbittingCircleBar, true);
    SetShown(emptyContent, false);
    OrvanaForm data;
    data.Fill("classroom_uid", classroomID);
    auto call = CloudFunctionCall::PostTo(
        WebRequestHelper::RandomizeUrl(ConstantStrings::Current().APIRootURL +
                                       std::string(AppSettings::GetSceneListFromClassroomIDURL())),
        data);
    CallGuard guard(call);
    co_await call->Wait();
    if (call->IsNetworkError()) {
        SetShown(orbittingCircleBar, false);
        SetShown(emptyContent, true);
        AnalyticsObject::Send("Classroom Scene Loading Network Error", "Network Error",
                              call->Text());
        co_return;
    }
    if (call->HasErrorObject()) {
        SetShown(emptyContent, true);
        if (call->Error().status == "UNAUTHENTICATED") {
            AnalyticsObject::Send("Classroom Scene Loading Error", "JWT Token Expired",
                                  call->Error().CreateToJSON());
            SetShown(orbittingCircleBar, false);
        }
        co_return;
    }
    if (call->IsResult()) {
        // Stored in the member before the update, as observers get a pointer to it and not a copy.
        model = call->ResultAs<SceneListModel>();
        SetShown(orbittingCircleBar, false);
        UpdateAllObservers(&model, "");
    }
}

void ClassroomSceneCollectionController::LoadSceneListFromCache(const std::string& classroomID) {
    // The type must match what was saved: a map from classroom uid to scenes, the same shape
    // GalleryClassroomSceneView writes on a tap.
    auto cached =
        BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>().LoadData(
            BrowsingCache::Directory(), BrowsingCache::ClassroomSceneFile);
    if (!cached) {
        SetShown(orbittingCircleBar, false);
        return;
    }
    auto entry = cached->find(classroomID);
    if (entry == cached->end())
        return;
    model.scene_list = std::move(entry->second);
    SetShown(orbittingCircleBar, false);
    UpdateAllObservers(&model, "");
}

void SceneCollectionController::LoadSceneList() {
    if (IsOfflineMode()) {
        LoadSceneListFromCache();
        return;
    }
    // The photo address is read at the start of the load and carried through the task, to be put
    // into the model once the reply has arrived.
    loadSceneListProcess =
        StartTask(LoadSceneListTask(engine::PlayerPrefs::GetString(PrefsKey::AccountPhotoURL)));
}

engine::Task SceneCollectionController::LoadSceneListTask(std::string profilePicture) {
    SetShown(orbittingCircleBar, true);
    const std::string url = WebRequestHelper::RandomizeUrl(
        ConstantStrings::Current().APIRootURL + std::string(AppSettings::GetSceneListURL()));
    SetShown(emptyContent, false);
    // Tells the observers that there is no list to show before the old one is emptied, since
    // earlier updates gave them a pointer to this same model.
    UpdateAllObservers(nullptr, ISceneListObserver::kDisable);
    model = SceneListModel();
    co_await engine::WaitSeconds{0.5};
    // Looks again each frame until no token fetch is running, so the request is not sent in the
    // middle of a refresh.
    while (TokenRefreshGate::FetchingToken(GetWorld()))
        co_await engine::NextFrame{};

    auto call = CloudFunctionCall::PostTo(url);
    CallGuard guard(call);
    co_await call->Wait();
    // Passes a failure to the app's error receiver, and does nothing if there is none.
    auto report = [](const char* code, const char* status, const char* message) {
        if (ErrorReceiver* receiver = ErrorReceiver::Instance())
            receiver->Notify(ErrorModel::Make(code, status, message));
    };
    if (call->IsNetworkError()) {
        SetShown(orbittingCircleBar, false);
        UpdateAllObservers(nullptr, ISceneListObserver::kNetworkError);
        report("0", "NO_INTERNET", "No Internet Connection");
        AnalyticsObject::Send("Scene Loading Network Error", "Network Error", call->Text());
        co_return;
    }
    if (call->IsHttpError()) {
        SetShown(orbittingCircleBar, false);
        UpdateAllObservers(nullptr, ISceneListObserver::kHttpError);
        report("401", "UNAUTHENTICATED", "unauthenticated");
        AnalyticsObject::Send("Scene Loading Network Error", "HTTP Error", call->Text());
        co_return;
    }
    if (!call->IsResult())
        co_return;
    model = call->ResultAs<SceneListModel>();
    // Has to follow the assignment above, which replaces the whole model and this field with it.
    model.profilePictureUrl = profilePicture;
    SetShown(orbittingCircleBar, false);
    UpdateAllObservers(&model, "");
}

void SceneCollectionController::LoadSceneListFromCache() {
    auto cached = BinarySaveHandler<std::vector<SceneFacadeModel>>().LoadData(
        BrowsingCache::Directory(), BrowsingCache::SceneFile);
    if (!cached)
        return;
    model.scene_list = std::move(*cached);
    // The saved file holds only scenes, so the photo address of an earlier online load is cleared
    // rather than left beside the cached list.
    model.profilePictureUrl = "";
    SetShown(orbittingCircleBar, false);
    UpdateAllObservers(&model, "");
}

}  // namespace orvana
