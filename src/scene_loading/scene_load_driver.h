// The scene load driver of the viewer screens: fetches the chosen scene's document (or reads the
// copy saved on an earlier online visit), parses it once into the shared load state, then runs
// the load chain its screen handed it, one step after another, and reports the end through its
// completion event and the process-wide finish flag.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/load_chain.h"
#include "src/scene_loading/scene_data_load_process.h"
#include "src/scene_loading/scene_model.h"
#include "src/widgets/radial_progress_bar.h"

namespace orvana {

// The quiz builds on this subsystem; the driver only holds its loader.
class QuizLoader;

class LoadAssetsFromPersistenceFile : public engine::Component {
public:
    // Texts of the failure dialogs and their buttons; every button leads back to the gallery.
    static constexpr std::string_view kNetworkErrorMessage =
        "Network Error, please check your connection !";
    static constexpr std::string_view kEmptyReplyMessage =
        "Connection lost, please try logging in again !";
    static constexpr std::string_view kNotDownloadedMessage =
        "Scene data was not downloaded. Please try loading another saved scene.";
    static constexpr std::string_view kUnreadableMessage =
        "Scene data could not be read. Please try again later.";
    static constexpr std::string_view kOkayButton = "Okay";
    static constexpr std::string_view kRetryLoginButton = "Retry Login";
    static constexpr std::string_view kGalleryScreen = "Gallery";
    static constexpr std::string_view kSavedSceneFile = "scene.dat";

    // True once the chain of the last load of the running world has ended; false while a load
    // runs, after a load that stopped at a failure dialog, and before the run's first load. It
    // keeps its value when the screen is left.
    static bool IsFinishLoading();
    // Whole milliseconds that the run's last completed load took (0 before the first).
    static double LastLoadDurationMilliseconds();
    // Raised after every completed load, on any screen, with its duration in whole milliseconds
    // (the headless driver reports it).
    static engine::Event<double>& AnyLoadFinished();
    // Scene documents larger than this are refused: a scene of ten thousand objects is about
    // 3.5 MB, and a document is read into a tree of many times its size.
    static constexpr std::size_t kMaxSceneDocumentBytes = std::size_t(16) << 20;
    // A scene places one object or interaction per frame: at these caps (3,000 frames, 50 s at
    // 60 frames a second) a lesson is placed within a minute. Larger scenes are refused.
    static constexpr std::size_t kMaxSceneObjects = 1000;
    static constexpr std::size_t kMaxSceneInteractions = 2000;

    // The scene document's address without the cache-busting query: storage base +
    // "orvana-lab/UserData/" + author + "/" + scene + "/Viewer.json", each name one encoded
    // path segment.
    static std::string SceneDocumentAddress(std::string_view authorId, std::string_view sceneName);
    // persistent data directory + "/SavedScenes/" + the scene name as one safe path component.
    static std::string SavedSceneDirectory(std::string_view sceneName);

    // --- settings, set when the screen is composed
    engine::Handle<engine::GameObject> playerCapsule;  // the viewer's body
    engine::Handle<engine::GameObject> BGMMusicObj;
    engine::Handle<engine::GameObject> lightingObj;  // the directional light
    engine::Handle<QuizLoader> _quizLoader;          // fetches the scene's questions
    engine::Handle<engine::GameObject> _groundMenu;  // handed to the quiz step
    engine::Handle<engine::Component> _skyLoader;    // the sky step's loader, set by the screen
    engine::Handle<engine::GameObject> _gallerySphere;
    engine::Handle<engine::GameObject> _objectContainer;
    engine::Handle<engine::GameObject> _interactionContainer;
    engine::Handle<RadialProgressBar> _rpb;
    // Raised once, when the chain has ended.
    engine::Event<> _onLoadAssetFinished;

    // Hooks to components composed with later work; an empty hook is skipped.
    // The scene state machine enters its blank-sky state, showing the gallery sphere.
    std::function<void(engine::GameObject* gallerySphere)> enterBlankSkyState;
    // True while the archive loader exists and has not finished its initialisation.
    std::function<bool()> isArchiveLoaderInitializing;
    PlayerStartHooks playerStartHooks;

    // The chain this driver runs, handed over when the screen is composed; its steps take
    // CurrentlyLoadedData() as their context.
    void SetLoadChain(LoadChain chain) { load_chain_ = std::move(chain); }
    const LoadChain& Chain() const { return load_chain_; }

    // --- state
    // The shared load state, made with the driver; the parsed scene arrives once it is read.
    const std::shared_ptr<AssetLoadData>& CurrentlyLoadedData() const {
        return currently_loaded_data_;
    }
    bool IsFinishedSettingUp() const { return is_finished_setting_up_; }
    bool IsOffline() const { return is_offline_; }

    // Puts the screen's references into the shared load state.
    void Awake() override;
    // Starts the load.
    void Start() override;

private:
    engine::Task Load();
    // Each puts the parsed scene into the shared load state when the chain can run on it.
    engine::Task FetchSceneDocument(std::string sceneDirectory);
    void ReadSavedSceneDocument(const std::string& sceneDirectory);
    // The scene read from the document's tree; none (reported) when it is beyond the caps.
    std::optional<SceneModel> ReadSceneModel(const Json& tree);
    void ReportUnreadableDocument(std::string_view reason);
    void ShowDialogToGallery(std::string_view message, std::string_view button);

    std::shared_ptr<AssetLoadData> currently_loaded_data_ = std::make_shared<AssetLoadData>();
    LoadChain load_chain_;
    bool is_finished_setting_up_ = false;
    bool is_offline_ = false;
    std::optional<engine::Stopwatch> timer_;
};

}  // namespace orvana
