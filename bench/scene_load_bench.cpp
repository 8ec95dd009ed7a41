// The scene document on its way through the load driver: a viewer screen opens, the document
// comes from the fake transport (online, then saved as "scene.dat") or from the saved copy
// (offline), and the chain's first step places the viewer from the scene read out of it. Each
// iteration opens the screen anew and stops once the viewer stands where the document says.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/scene_document_generator.h"
#include "engine/core/world.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
#include "src/records/binary_save_handler.h"
#include "src/scene_loading/bgm_loading_process.h"
#include "src/scene_loading/custom_image_loading_process.h"
#include "src/scene_loading/orvana_object_translate_manager.h"
#include "src/scene_loading/recorded_audio_loading_process.h"
#include "src/scene_loading/scene_data_load_process.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_loading/uploaded_video_loading_process.h"
#include "tests/support/temp_dir.h"

namespace orvana {
namespace {

constexpr const char* kScene = "Bench Scene";
// Where the viewer waits before the first step moves it.
constexpr float kAwayHeight = -100;

// The driver's own layer of the chain, as the load driver's tests compose it.
LoadChain ChainOfThisLayer(LoadAssetsFromPersistenceFile& loader) {
    const std::shared_ptr<AssetLoadData>& data = loader.CurrentlyLoadedData();
    LoadChain chain;
    chain
        .Set(LoadPlace::SceneData,
             std::make_shared<SceneDataLoadProcess>(data, loader.playerCapsule, loader.lightingObj))
        .Set(LoadPlace::ProgressTotal, std::make_shared<RadialProgressBarSetupProcess>(data))
        .Set(LoadPlace::ObjectNames, std::make_shared<OrvanaObjectGetTranslatedNameProcess>(data))
        .Set(LoadPlace::Music, std::make_shared<BGMLoadingProcess>(data, loader.BGMMusicObj))
        .Set(LoadPlace::RecordedAudio, std::make_shared<RecordedAudioLoadingProcess>(data))
        .Set(LoadPlace::Images, std::make_shared<CustomImageLoadingProcess>(data))
        .Set(LoadPlace::UploadedVideos, std::make_shared<UploadedVideoLoadingProcess>(data));
    return chain;
}

class DocumentLoad {
public:
    DocumentLoad(const std::string& document, bool offline) {
        engine::DataDirectory::Configure(root_.Path());
        engine::PlayerPrefs::Open(root_ / "prefs.sqlite");
        ViewerSettings addresses;
        addresses.cloudFunctionBaseUrl = "http://functions.bench/";
        addresses.storageBaseUrl = "http://storage.bench/";
        ConstantStrings::Configure(addresses);
        engine::FakeTransport::Install().ReplyToPrefix("http://storage.bench/orvana-lab/UserData/",
                                                       engine::FakeReply::Ok(document),
                                                       engine::FakeTransport::kAlways);
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneName, kScene);
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorID, "author");
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, offline ? "offline" : "online");
        if (offline) {
            Json tree;
            ParseJsonText(document, tree);
            BinarySaveHandler<Json>().SaveData(
                LoadAssetsFromPersistenceFile::SavedSceneDirectory(kScene),
                std::string(LoadAssetsFromPersistenceFile::kSavedSceneFile), tree);
        }
        world_.SetNetworkPhase([] { engine::Http::Poll(0); });
        world_.RegisterScreen("Viewer", [](engine::World& w) {
            engine::GameObject* player = w.CreateGameObject("Player");
            player->GetTransform().SetPosition({0, kAwayHeight, 0});
            auto* loader =
                w.CreateGameObject("Scene Loader")->AddComponent<LoadAssetsFromPersistenceFile>();
            loader->playerCapsule = player;
            loader->lightingObj = w.CreateGameObject("Light");
            loader->SetLoadChain(ChainOfThisLayer(*loader));
        });
    }
    ~DocumentLoad() {
        engine::Http::SetTransport(nullptr);
        ConstantStrings::Configure({});
        engine::PlayerPrefs::Close();
    }

    // Opens the screen and runs frames until the first step has placed the viewer.
    bool Run() {
        world_.LoadScene("Viewer");
        for (int frame = 0; frame < 100; ++frame) {
            world_.Step();
            engine::GameObject* player = world_.Find("Player");
            if (player && player->GetTransform().Position().y > kAwayHeight)
                return true;
        }
        return false;
    }

private:
    testsupport::TempDir root_;
    engine::World world_;
};

void LoadDocument(benchmark::State& state, bool offline) {
    const std::string& document = bench::CachedSceneDocument(state);
    DocumentLoad load(document, offline);
    for (auto _ : state) {
        if (!load.Run()) {
            state.SkipWithError("the first step did not run");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
    state.counters["doc_bytes"] = static_cast<double>(document.size());
}

void BM_LoadSceneDocumentOnline(benchmark::State& state) {
    LoadDocument(state, false);
}
void BM_LoadSceneDocumentOffline(benchmark::State& state) {
    LoadDocument(state, true);
}

// A typical lesson and one at the driver's caps on objects and interactions.
void CappedSceneSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"objects", "interactions"})->Args({200, 50})->Args({1000, 2000});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadSceneDocumentOnline)->Apply(CappedSceneSizes);
BENCHMARK(BM_LoadSceneDocumentOffline)->Apply(CappedSceneSizes);

}  // namespace
}  // namespace orvana
