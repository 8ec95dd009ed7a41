// The load: archive cache checks, the scene document online or offline with its failure dialogs,
// read once into the scene model, then the chain, the load-time event and the completion event.
#include "src/scene_loading/scene_load_driver.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/assets/archive_cache.h"
#include "engine/codec/percent_encoding.h"
#include "engine/codec/safe_path.h"
#include "engine/core/log.h"
#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/native_dialog.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"
#include "src/server_calls/web_request_helper.h"

namespace orvana {
namespace {

static_assert(LoadAssetsFromPersistenceFile::kMaxSceneDocumentBytes <= binary_store::kMaxFileBytes);
// A document at the byte cap, with up to one value for every four bytes, is within the value cap.
static_assert(LoadAssetsFromPersistenceFile::kMaxSceneDocumentBytes / 4 <= kMaxJsonValues);
// One placement a frame at 60 frames a second: a scene at both caps places within a minute.
static_assert(LoadAssetsFromPersistenceFile::kMaxSceneObjects +
                  LoadAssetsFromPersistenceFile::kMaxSceneInteractions <=
              60 * 60);

// The finish flag and the last duration belong to the run: they outlive every viewer screen.
struct LoadFlags {
    // Cleared when a load starts and set only after the whole chain has run, so a load that stops
    // early leaves it false.
    bool is_finish_loading = false;
    double last_load_duration_ms = 0;
};

// The state is looked up by type in the world, so every driver instance in the same world shares
// one record.
LoadFlags& RunLoadFlags(engine::World& world) {
    return world.RunState<LoadFlags>();
}

void WriteLoadError(std::string_view error) {
    engine::Log::Error("error : " + std::string(error));
    LogHandler::WriteToViewerLog("Load Asset Error : " + std::string(error));
}

}  // namespace

// Encoding each name separately keeps a slash inside a name from adding a path segment.
std::string LoadAssetsFromPersistenceFile::SceneDocumentAddress(std::string_view authorId,
                                                                std::string_view sceneName) {
    return ConstantStrings::Current().SceneModelURL + engine::PercentEncodePathSegment(authorId) +
           "/" + engine::PercentEncodePathSegment(sceneName) + "/Viewer.json";
}

std::string LoadAssetsFromPersistenceFile::SavedSceneDirectory(std::string_view sceneName) {
    return engine::DataDirectory::PersistentDataPath() + "/SavedScenes/" +
           engine::SafePathComponent(sceneName);
}

// Without a current world there is no run to ask, and the answer is false.
bool LoadAssetsFromPersistenceFile::IsFinishLoading() {
    engine::World* world = engine::World::Current();
    return world && RunLoadFlags(*world).is_finish_loading;
}

double LoadAssetsFromPersistenceFile::LastLoadDurationMilliseconds() {
    engine::World* world = engine::World::Current();
    return world ? RunLoadFlags(*world).last_load_duration_ms : 0;
}

// The function's own address is the key of the event, so every caller in the run reaches the same
// one.
engine::Event<double>& LoadAssetsFromPersistenceFile::AnyLoadFinished() {
    return engine::RunEvent<&LoadAssetsFromPersistenceFile::AnyLoadFinished>();
}

void LoadAssetsFromPersistenceFile::Awake() {
    AssetLoadData& data = *currently_loaded_data_;
    data.ProgressBar = _rpb;
    data.Executor = this;
    data.ObjectContainer = _objectContainer;
    data.InteractionContainer = _interactionContainer;
}

// The timer must exist before Load starts, because Load dereferences it without a check.
void LoadAssetsFromPersistenceFile::Start() {
    timer_.emplace(GetWorld().GetClock());
    StartTask(Load());
}

engine::Task LoadAssetsFromPersistenceFile::Load() {
    if (enterBlankSkyState)
        enterBlankSkyState(_gallerySphere.Get());
    RunLoadFlags(GetWorld()).is_finish_loading = false;
    timer_->Restart();

    if (engine::PlayerPrefs::GetBool(PrefsKey::ShouldRefreshAssetBundle)) {
        engine::ArchiveCache::ClearCache();
        engine::PlayerPrefs::SetBool(PrefsKey::ShouldRefreshAssetBundle, false);
    }
    while (!engine::ArchiveCache::IsReady())
        co_await engine::NextFrame{};
    // Without a usable cache folder no archive can load: say so once instead of failing later.
    if (const std::string cacheError = engine::ArchiveCache::Error(); !cacheError.empty()) {
        ReportUnreadableDocument("Archive cache unusable: " + cacheError);
        co_return;
    }
    while (isArchiveLoaderInitializing && isArchiveLoaderInitializing())
        co_await engine::NextFrame{};

    is_offline_ = engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline";
    std::string sceneDirectory =
        SavedSceneDirectory(engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneName));
    currently_loaded_data_->LoadedSceneInfo.reset();
    if (is_offline_) {
        ReadSavedSceneDocument(sceneDirectory);
    } else {
        co_await FetchSceneDocument(std::move(sceneDirectory));
    }
    if (!currently_loaded_data_->LoadedSceneInfo)
        co_return;

    // Each step ends by itself; none is chained through Next.
    for (const std::shared_ptr<IProcess>& step : load_chain_.Steps())
        co_await step->Execute();

    timer_->Stop();
    // The small addition absorbs the binary rounding of fixed frame steps.
    LoadFlags& flags = RunLoadFlags(GetWorld());
    flags.last_load_duration_ms = std::floor(timer_->ElapsedMilliseconds() + 1e-6);
    AnalyticsObject::Send("Assets Loading Data", "Load Duration", flags.last_load_duration_ms);
    _onLoadAssetFinished.Invoke();
    flags.is_finish_loading = true;
    is_finished_setting_up_ = true;
    AnyLoadFinished().Invoke(flags.last_load_duration_ms);
}

engine::Task LoadAssetsFromPersistenceFile::FetchSceneDocument(std::string sceneDirectory) {
    const std::string address = WebRequestHelper::RandomizeUrl(
        SceneDocumentAddress(engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID),
                             engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneName)));
    if (RadialProgressBar* progress = _rpb.Get())
        progress->SetInfoText("Scene Data");

    // Leaving the screen during the request cancels it.
    engine::AbortUnlessDone guard(engine::HttpRequest::Get(address));
    const std::shared_ptr<engine::HttpRequest>& request = guard.Request();
    request->SetHeader("Expect", "");  // no expect-continue handshake
    request->SetMaxResponseBytes(kMaxSceneDocumentBytes);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);

    // An empty 5xx reply comes from a failing server or proxy, not from an expired session: it
    // takes the network-error path and the session is kept.
    const bool serverFailed = request->Result() == engine::HttpResult::ProtocolError &&
                              request->StatusCode() >= 500 && request->Text().empty();
    if (request->Result() == engine::HttpResult::ConnectionError || serverFailed) {
        AnalyticsObject::Send("Assets Loading Network Error", "network Error", request->Text());
        WriteLoadError(request->Error());
        ShowDialogToGallery(kNetworkErrorMessage, kOkayButton);
        co_return;
    }
    if (request->Result() == engine::HttpResult::DataProcessingError) {
        ReportUnreadableDocument("Scene document could not be received: " + request->Error());
        co_return;
    }

    const std::string& text = request->Text();
    if (text.empty()) {
        engine::PlayerPrefs::SetString(PrefsKey::ShouldLogout, "true");
        ShowDialogToGallery(kEmptyReplyMessage, kRetryLoginButton);
        co_return;
    }
    // Only a 200 reply is the document; an error page, a partial or an unfollowed redirect is
    // never saved over the copy of the last good visit.
    if (request->StatusCode() != 200) {
        ReportUnreadableDocument("Scene document request failed with HTTP status " +
                                 std::to_string(request->StatusCode()));
        co_return;
    }
    // The one parse: the saved copy is written from this tree and the scene read from it.
    Json tree;
    std::string why;
    if (!ParseJsonText(text, tree, &why) || !tree.is_object()) {
        // The log says where, so that whoever wrote the document can mend it.
        if (why.empty())
            why = std::string("its top level is ") + (tree.is_array() ? "an array" : "a value") +
                  ", not an object";
        ReportUnreadableDocument("Scene document is not readable: " + why);
        co_return;
    }
    std::optional<SceneModel> scene = ReadSceneModel(tree);
    if (!scene)
        co_return;
    BinarySaveHandler<Json>().SaveData(sceneDirectory, kSavedSceneFile, tree,
                                       engine::FileDurability::ServerCopy);
    co_await engine::NextFrame{};
    currently_loaded_data_->LoadedSceneInfo = std::move(scene);
}

void LoadAssetsFromPersistenceFile::ReadSavedSceneDocument(const std::string& sceneDirectory) {
    std::error_code error;
    if (!std::filesystem::exists(sceneDirectory + "/" + std::string(kSavedSceneFile), error)) {
        ShowDialogToGallery(kNotDownloadedMessage, kOkayButton);
        return;
    }
    std::optional<Json> tree = BinarySaveHandler<Json>().LoadData(sceneDirectory, kSavedSceneFile);
    if (!tree || !tree->is_object()) {
        ReportUnreadableDocument("Saved scene document is not readable");
        return;
    }
    currently_loaded_data_->LoadedSceneInfo = ReadSceneModel(*tree);
}

std::optional<SceneModel> LoadAssetsFromPersistenceFile::ReadSceneModel(const Json& tree) {
    SceneModel scene;
    scene.FromJson(tree);
    // The refusal names the key, so that whoever wrote the document finds the list at fault.
    const auto beyondCap = [this](std::size_t count, std::size_t cap, std::string_view key) {
        if (count <= cap)
            return false;
        ReportUnreadableDocument("Scene document's \"" + std::string(key) + "\" holds " +
                                 std::to_string(count) + " entries, more than the " +
                                 std::to_string(cap) + " a scene may have");
        return true;
    };
    if (beyondCap(scene.assets.objects.size(), kMaxSceneObjects, "assets.objects") ||
        beyondCap(scene.assets.interactions.size(), kMaxSceneInteractions, "assets.interactions"))
        return std::nullopt;
    return scene;
}

// The reason goes to the logs only; the user sees the general message.
void LoadAssetsFromPersistenceFile::ReportUnreadableDocument(std::string_view reason) {
    WriteLoadError(reason);
    ShowDialogToGallery(kUnreadableMessage, kOkayButton);
}

void LoadAssetsFromPersistenceFile::ShowDialogToGallery(std::string_view message,
                                                        std::string_view button) {
    // The action runs later from the main-thread queue; it reaches the world that runs then.
    AndroidDialog::Show(
        std::string(message),
        AndroidDialog::Option{std::string(button), [] {
                                  if (engine::World* world = engine::World::Current())
                                      world->LoadScene(std::string(kGalleryScreen));
                              }});
}

}  // namespace orvana
