// What a load driver test runs in: a fresh data directory and preference file, the fake HTTP
// transport, the headless dialog, a recording analytics sink, recorders of the engine log and the
// log file, and a small viewer screen ("Viewer") with the objects the driver is wired to.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/services/services.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/execute_on_main_thread.h"
#include "src/app_shell/native_dialog.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/analytics_object.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"
#include "src/scene_loading/bgm_loading_process.h"
#include "src/scene_loading/custom_image_loading_process.h"
#include "src/scene_loading/orvana_object_translate_manager.h"
#include "src/scene_loading/recorded_audio_loading_process.h"
#include "src/scene_loading/scene_data_load_process.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_loading/scene_persistence.h"
#include "src/scene_loading/uploaded_video_loading_process.h"
#include "src/widgets/radial_progress_bar.h"
#include "tests/support/temp_data_directory.h"

namespace orvana::testing {

inline constexpr const char* kStorageBase = "http://storage.test/";

class LoadTestEnvironment {
public:
    LoadTestEnvironment() {
        engine::PlayerPrefs::Open(engine::DataDirectory::Root() / "prefs.sqlite");
        ViewerSettings addresses;
        addresses.cloudFunctionBaseUrl = "http://functions.test/";
        addresses.storageBaseUrl = kStorageBase;
        ConstantStrings::Configure(addresses);

        fake = &engine::FakeTransport::Install();
        auto dialogService = std::make_unique<engine::HeadlessDialogService>();
        dialogs = dialogService.get();
        engine::Services::SetDialog(std::move(dialogService));
        auto sink = std::make_unique<engine::RecordingAnalyticsSink>();
        analytics = sink.get();
        engine::Services::SetAnalytics(std::move(sink));

        engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error)
                engineErrors.emplace_back(text);
        });
    }

    ~LoadTestEnvironment() {
        engine::Log::SetSink({});
        engine::Services::SetDialog(nullptr);
        engine::Services::SetAnalytics(nullptr);
        engine::Http::SetTransport(nullptr);
        ConstantStrings::Configure({});
        engine::PlayerPrefs::Close();
    }

    LoadTestEnvironment(const LoadTestEnvironment&) = delete;
    LoadTestEnvironment& operator=(const LoadTestEnvironment&) = delete;

    // Chooses the scene as the gallery does.
    static void ChooseScene(const std::string& sceneName, const std::string& authorId,
                            bool offline = false) {
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneName, sceneName);
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorID, authorId);
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, offline ? "offline" : "online");
    }

    static void SaveSceneDocument(const std::string& sceneName, const Json& document) {
        BinarySaveHandler<Json>().SaveData(
            LoadAssetsFromPersistenceFile::SavedSceneDirectory(sceneName),
            LoadAssetsFromPersistenceFile::kSavedSceneFile, document);
    }
    static std::optional<Json> SavedSceneDocument(const std::string& sceneName) {
        return BinarySaveHandler<Json>().LoadData(
            LoadAssetsFromPersistenceFile::SavedSceneDirectory(sceneName),
            LoadAssetsFromPersistenceFile::kSavedSceneFile);
    }

    // Analytics events of one category.
    std::vector<engine::AnalyticsEvent> EventsNamed(std::string_view name) const {
        std::vector<engine::AnalyticsEvent> found;
        for (const auto& event : analytics->Events()) {
            if (event.name == name)
                found.push_back(event);
        }
        return found;
    }

    // Texts handed to the log file.
    const std::vector<std::string>& LogFile() const { return directory_.logged; }

    engine::FakeTransport* fake = nullptr;
    engine::HeadlessDialogService* dialogs = nullptr;
    engine::RecordingAnalyticsSink* analytics = nullptr;
    std::vector<std::string> engineErrors;

private:
    // Made before the constructor body runs and removed after the destructor body: the
    // preference file lives in it.
    TempDataDirectory directory_;
};

// The objects a viewer screen wires the driver to, composed small, with the chain's steps of this
// layer: the first, the progress total, the object names, the music and the media.
struct ViewerFixtureScreen {
    static constexpr const char* kName = "Viewer";

    static LoadChain ChainOfThisLayer(LoadAssetsFromPersistenceFile& loader) {
        const std::shared_ptr<AssetLoadData>& data = loader.CurrentlyLoadedData();
        LoadChain chain;
        chain
            .Set(LoadPlace::SceneData,
                 std::make_shared<SceneDataLoadProcess>(
                     data, loader.playerCapsule, loader.lightingObj, loader.playerStartHooks))
            .Set(LoadPlace::ProgressTotal, std::make_shared<RadialProgressBarSetupProcess>(data))
            .Set(LoadPlace::ObjectNames,
                 std::make_shared<OrvanaObjectGetTranslatedNameProcess>(data))
            .Set(LoadPlace::Music, std::make_shared<BGMLoadingProcess>(data, loader.BGMMusicObj))
            .Set(LoadPlace::RecordedAudio, std::make_shared<RecordedAudioLoadingProcess>(data))
            .Set(LoadPlace::Images, std::make_shared<CustomImageLoadingProcess>(data))
            .Set(LoadPlace::UploadedVideos, std::make_shared<UploadedVideoLoadingProcess>(data));
        return chain;
    }

    // `configure` may set hooks on the driver before it wakes, and a chain of its own.
    static void Register(engine::World& world,
                         std::function<void(LoadAssetsFromPersistenceFile&)> configure = {}) {
        world.RegisterScreen(kName, [configure](engine::World& w) {
            w.CreateGameObject("Queue")->AddComponent<ExecuteOnMainThread>();
            w.CreateGameObject("Analytics")->AddComponent<AnalyticsObject>();
            w.CreateGameObject("AndroidDialog")->AddComponent<AndroidDialog>();
            engine::GameObject* player = w.CreateGameObject("Player");
            player->SetTag("Player");
            engine::GameObject* light = w.CreateGameObject("Light");
            engine::GameObject* panel = w.CreateGameObject("Loading Panel");
            engine::GameObject* rings = w.CreateGameObject("Rings", &panel->GetTransform());
            auto* progress = w.CreateGameObject("RadialProgressBar", &rings->GetTransform())
                                 ->AddComponent<RadialProgressBar>();
            progress->InfoText =
                w.CreateGameObject("Info", &panel->GetTransform())->AddComponent<engine::Text>();
            auto* loader =
                w.CreateGameObject("Scene Loader")->AddComponent<LoadAssetsFromPersistenceFile>();
            loader->playerCapsule = player;
            loader->lightingObj = light;
            loader->_gallerySphere = w.CreateGameObject("Gallery Sphere");
            loader->_rpb = progress;
            if (configure)
                configure(*loader);
            if (loader->Chain().Steps().empty())
                loader->SetLoadChain(ChainOfThisLayer(*loader));
        });
    }

    static LoadAssetsFromPersistenceFile* Loader(const engine::World& world) {
        return world.FindObjectOfType<LoadAssetsFromPersistenceFile>();
    }
};

// A world whose network phase polls the HTTP front, as the application's frame loop does.
class TestWorld : public engine::World {
public:
    TestWorld() {
        SetNetworkPhase([] { engine::Http::Poll(0); });
    }
    // Steps until `done` holds or `max_frames` have run; true when it held.
    bool StepUntil(const std::function<bool()>& done, int max_frames = 600) {
        for (int i = 0; i < max_frames; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            Step();
    }
};

}  // namespace orvana::testing
