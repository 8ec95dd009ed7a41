// A fetched target is saved to "portalInfo.dat" only when it parses as a scene; offline, a target
// missing there is reported by its uid, as its name is not known yet.
#include "src/scene_runtime/portal_interaction.h"

#include <filesystem>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/localization/text_localization_manager.h"
#include "src/records/binary_save_handler.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_runtime/interaction_report.h"
#include "src/server_calls/cloud_function_call.h"
#include "src/server_calls/web_request_helper.h"

namespace orvana {
namespace {

// The sign-in mode is read from the preferences on each call, so a change counts from the next
// fetch or gaze. Anything but the exact text "offline", a missing value included, is handled as
// online.
bool IsOffline() {
    return engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline";
}

// The translated template with "[name]" filled in.
std::string Translated(std::string_view source, std::string_view name) {
    std::string text = TextLocalizationManager::GetTranslatedText(source);
    constexpr std::string_view kPlaceholder = "[name]";
    // The search resumes behind the inserted name, so a name that itself contains "[name]" is not
    // expanded again and the loop ends. With "Go to [name] ?" and "Museum", the match is at 6 and
    // the next search starts at 12.
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + name.size()))
        text.replace(at, kPlaceholder.size(), name);
    return text;
}

// Ends the call when the fetch ends first (the portal destroyed or its screen left).
struct AbortOnExit {
    std::shared_ptr<CloudFunctionCall> call;
    // A finished call is left alone, so the normal ways out of the fetch abort nothing.
    ~AbortOnExit() {
        if (call && !call->IsDone())
            call->Abort();
    }
};

// Both the event and the text go through the PortalManager; without an instance the report is
// dropped.
void ReportNotDownloaded(std::string_view name) {
    if (PortalManager* manager = PortalManager::Instance()) {
        manager->SceneDataNotDownloaded();
        manager->SetErrorText(Translated(PortalInteraction::kNotDownloadedMessage, name));
    }
}

}  // namespace

void PortalInteraction::SetSceneUid(std::string sceneUid) {
    next_scene_uid_ = std::move(sceneUid);
    // A first portal finds no file: an empty map, without a load error.
    const std::string directory = engine::DataDirectory::PersistentDataPath();
    // With an error code, exists() reports a failed check as false instead of throwing, so an
    // unreadable path is treated like a first portal.
    std::error_code error;
    portalData.clear();
    if (std::filesystem::exists(directory + "/" + std::string(kPortalInfoFile), error)) {
        portalData = BinarySaveHandler<std::map<std::string, std::string>>()
                         .LoadData(directory, kPortalInfoFile)
                         .value_or(std::map<std::string, std::string>{});
    }
    // The old fetch must stop first: it reads next_scene_uid_ again after its wait, and would
    // otherwise file the old target's answer under the new uid.
    StopTask(fetch_);
    fetch_ = StartTask(FetchSceneData());
}

engine::Task PortalInteraction::FetchSceneData() {
    if (IsOffline()) {
        // This relies on SetSceneUid filling portalData before it starts the task.
        if (auto saved = portalData.find(next_scene_uid_); saved != portalData.end()) {
            UseSceneText(saved->second);
        } else {
            // The target's name is not known yet: the message names its uid.
            ReportNotDownloaded(next_scene_uid_);
        }
        co_return;
    }
    OrvanaForm form;
    form.Fill("scene_uid", next_scene_uid_);
    AbortOnExit guard{CloudFunctionCall::PostTo(
        WebRequestHelper::RandomizeUrl(ConstantStrings::Current().APIRootURL +
                                       std::string(ConstantStrings::APIGetSceneData)),
        form)};
    co_await guard.call->Wait();
    const CloudFunctionCall& call = *guard.call;
    // A failed connection shows nothing at this point. The model stays as it was, and if it is
    // empty the next gaze raises the load failure.
    if (call.IsNetworkError() || call.IsHttpError())
        co_return;
    if (call.IsResult()) {
        const std::string text = DumpJsonText(call.Result());
        // Parsing comes before saving, so an unreadable answer cannot replace a good entry in the
        // map or the file.
        if (!UseSceneText(text))
            co_return;
        portalData[next_scene_uid_] = text;
        BinarySaveHandler<std::map<std::string, std::string>>().SaveData(
            engine::DataDirectory::PersistentDataPath(), kPortalInfoFile, portalData,
            engine::FileDurability::ServerCopy);
    } else if (call.IsError()) {
        // An error answered by the server is raised at once, without waiting for a gaze.
        if (PortalManager* manager = PortalManager::Instance())
            manager->OnSceneLoadFailed();
    } else {
        engine::Log::Warning("Portal target " + next_scene_uid_ + " answered without a scene");
    }
}

bool PortalInteraction::UseSceneText(const std::string& text) {
    // The result is parsed into a local first, so a failure leaves the earlier model in place.
    std::optional<SceneModel> scene = SceneModel::TryCreateFromJSON(text);
    if (!scene) {
        engine::Log::Warning("Portal target " + next_scene_uid_ + " has an unreadable scene");
        return false;
    }
    next_scene_model_ = std::move(scene);
    return true;
}

void PortalInteraction::OnGazed(Player* gazedBy) {
    (void)gazedBy;
    PortalManager* manager = PortalManager::Instance();
    if (manager)
        manager->ReportGaze();
    AnalyticsObject::Send("Interaction", "Portal Interaction", "Using Portal Interaction");
    const bool offline = IsOffline();
    if (!next_scene_model_) {
        // Nothing to offer yet: offline the target was never saved, online its data has not
        // arrived or could not be fetched. The portal works once the data is there.
        if (offline) {
            ReportNotDownloaded(next_scene_uid_);
        } else if (manager) {
            manager->OnSceneLoadFailed();
        }
        return;
    }
    if (offline) {
        std::error_code error;
        const std::string saved =
            LoadAssetsFromPersistenceFile::SavedSceneDirectory(next_scene_model_->name) + "/" +
            std::string(LoadAssetsFromPersistenceFile::kSavedSceneFile);
        // Offline, knowing the scene document is not enough: the scene must also have been saved
        // on the device, in the directory for its name. The name is known here, so the message
        // uses it instead of the uid.
        if (!std::filesystem::exists(saved, error)) {
            ReportNotDownloaded(next_scene_model_->name);
            return;
        }
    }
    engine::PlayerPrefs::SetString(PrefsKey::SceneUID, next_scene_uid_);
    if (manager) {
        // The portal is set before the offer is announced, so a confirmation reports the portal
        // that made this offer.
        manager->offeringPortal = &GetGameObject();
        manager->OnReadyToLoad(*next_scene_model_);
    }
}

void PortalFacade::Activate() {
    for (const auto& portal : portals_) {
        // Portals are held by handle and stay in the list, so entries whose portal is gone are
        // skipped.
        if (PortalInteraction* live = portal.Get())
            live->GetGameObject().SetActive(true);
    }
}

void PortalFacade::Deactivate() {
    for (const auto& portal : portals_) {
        if (PortalInteraction* live = portal.Get())
            live->GetGameObject().SetActive(false);
    }
}

void PortalManager::OnReadyToLoad(const SceneModel& scene) {
    // The scene is stored before the event, so a listener that asks for OfferedScene gets this
    // offer and not the previous one.
    scene_model_ = scene;
    _onReadyToLoad.Invoke();
    GiveSceneInfo(scene);
}

void PortalManager::GiveSceneInfo(const SceneModel& scene) {
    if (engine::Text* text = _confirmationText.Get())
        text->SetText(Translated(kConfirmationMessage, scene.name));
}

void PortalManager::SetErrorText(std::string text) {
    if (engine::Text* shown = errorText.Get())
        shown->SetText(std::move(text));
}

// Does nothing until a scene has been offered.
void PortalManager::GoToScene() {
    if (!scene_model_)
        return;
    if (engine::GameObject* portal = offeringPortal.Get())
        ReportInteractionAction(*portal, "confirmed");
    // The scene keys change only once the visit has been posted under this scene's name.
    engine::Handle<PortalManager> self(this);
    // The gate may run the callback later. It therefore carries its own copy of the scene, which a
    // newer offer cannot change, and a handle that drops the move if the manager is gone by then.
    LeaveThrough(beforeLeaving, [self, scene = *scene_model_] {
        if (PortalManager* manager = self.Get())
            manager->EnterOfferedScene(scene);
    });
}

void PortalManager::EnterOfferedScene(const SceneModel& scene) {
    // The keys are written before LoadScene, so the screen being opened finds the new scene's
    // values.
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneName, scene.name);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorID, scene.owner_uid);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorName, scene.author);
    GetWorld().LoadScene(std::string(kTargetScreen));
}

}  // namespace orvana
