// Runs a preview: the lesson checks, the in-process back end on a free loopback port, the
// preview user's session, then the viewer screen of the chosen mode; its state lives in temporary
// folders removed at the end.
#include "app/preview.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "backend/backend_server.h"
#include "backend/content_store.h"
#include "engine/storage/preferences.h"
#include "src/account/orvana_data_manager.h"
#include "src/account/session_checks.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/redaction.h"
#include "src/scene_entry/scene_selection.h"
#include "src/screens/preview_panel.h"
#include "tools/lesson_check/lesson_check.h"
#include "tools/orvana-pack/validate.h"

namespace orvana::app {
namespace {

namespace fs = std::filesystem;

// A preview session lasts as long as the teacher looks; the token outlives it.
constexpr std::chrono::hours kTokenLifetime{12};

// One row for each preview mode, tying the mode's name to the two preference values that
// WritePreferences stores for it.
struct ModeScreen {
    const char* mode;
    const char* sceneLoader;  // "CurrentSceneLoader"
    const char* vrDevice;     // "CurrentLoadedVRDevice"
};
constexpr ModeScreen kModes[] = {
    {"touch", "SceneLoaderNonGyro", ""},
    {"gyro", "SceneLoader360", ""},
    {"headset", "VRSceneLoader", "cardboard"},
};

}  // namespace

// Defined here so that the header can do with a forward declaration and need not include the back
// end's types.
struct LessonPreview::Lesson {
    backend::SceneRecord scene;
    std::string classroom;  // one holding the scene, empty when none does
    backend::Account owner;
    std::string token;
};

// Defaulted in this file because the unique_ptr members need the complete Lesson and BackendServer
// types, which the header only declares.
LessonPreview::LessonPreview() = default;

// Also cleans up after a Start that failed part way, so each step is tested first. The server must
// stop before the join, or Run would not return, and the join must come before the reset because
// the thread uses server_. The state folder goes last, once nothing has its database open.
LessonPreview::~LessonPreview() {
    if (server_) {
        server_->Stop();
        if (serving_.joinable())
            serving_.join();
        server_.reset();
    }
    if (!state_folder_.empty()) {
        // The error_code form reports a failed removal through the code instead of throwing, which
        // in a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(state_folder_, ignored);
    }
}

bool LessonPreview::Start(const ViewerOptions& options, std::string& why) {
    const fs::path data = options.preview_data;
    mode_ = options.preview_mode;
    scene_ = options.preview_scene;
    data_ = data;
    lesson_ = std::make_unique<Lesson>();
    std::vector<backend::ContentProblem> problems;
    const backend::ContentStore content = backend::ContentStore::Read(
        data / "content.json", (data / "content.json").string(), problems);
    if (backend::HasErrors(problems)) {
        // Once there is an error, every problem goes into the message, one a line, including those
        // that would not have stopped the preview by themselves.
        for (const auto& problem : problems)
            why += (why.empty() ? "" : "\n") + problem.ToString();
        return false;
    }
    const auto& scenes = content.Scenes();
    // A scene is matched by its owner's uid and its name joined with a slash; if two scenes share
    // both, the first one listed is opened.
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const auto& scene) {
        return scene.owner_uid + "/" + scene.name == options.preview_scene;
    });
    if (found == scenes.end()) {
        why = (data / "content.json").string() + " lists no scene \"" + options.preview_scene +
              "\" (AUTHOR/NAME: the owner's uid and the scene's name)";
        return false;
    }
    // Copied, because found points into content, which is gone when Start returns.
    lesson_->scene = *found;
    // The first classroom that lists the scene is used. With none, the field stays empty, and the
    // code below adds a note instead of joining.
    for (const auto& classroom : content.Classrooms()) {
        if (std::find(classroom.scenes.begin(), classroom.scenes.end(), found->uid) !=
            classroom.scenes.end()) {
            lesson_->classroom = classroom.uid;
            break;
        }
    }

    std::string pattern = (fs::temp_directory_path() / "orvana-preview-backend-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so it needs a writable buffer, and
    // pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        why = "no temporary folder for the back end's state";
        return false;
    }
    // Stored as soon as the folder exists, so that the destructor removes it even when one of the
    // later steps fails.
    state_folder_ = pattern;
    backend::BackendOptions serving;
    serving.data_dir = data;
    serving.state_file = state_folder_ / "state.sqlite";
    serving.token_lifetime = kTokenLifetime;
    serving.limits.worker_threads = 4;  // one viewer asks
    try {
        server_ = std::make_unique<backend::BackendServer>(std::move(serving));
        // Binding happens on the calling thread, before Run: a failure can be caught and returned
        // in why, and the address is known when BaseUrl is read below.
        server_->Bind();
    } catch (const std::exception& error) {
        why = error.what();
        // Dropping the server here keeps the destructor from stopping one that never came up.
        server_.reset();
        return false;
    }
    url_ = server_->BaseUrl();

    // The lesson's owner, signed in; a member of the classroom that holds the lesson, so that
    // the quiz can be taken (its attempts stay in this run's state).
    const auto owner = server_->State().FindAccount(found->owner_uid);
    if (!owner) {
        why = "the lesson's owner \"" + found->owner_uid +
              "\" is not a user of content.json; add them to \"users\" to sign in as them";
        return false;
    }
    lesson_->owner = *owner;
    // The account, token and classroom membership are all set up before the serving thread starts,
    // so no request can arrive while they are incomplete.
    lesson_->token = server_->Auth().MintIdToken(*owner, backend::AuthService::NowSeconds());
    if (!lesson_->classroom.empty())
        server_->State().Join(owner->user_id, lesson_->classroom, 0);
    else
        notes_.push_back("The quiz can be taken once a classroom of content.json holds the lesson");
    // Started last, after the final failure return, so a Start that returns false leaves no
    // running thread behind.
    serving_ = std::thread([this] { server_->Run(); });
    return true;
}

// Relies on the data folder and scene that Start stored. The build folder must bring its own
// slash: "v1/" leads to "AssetBundles/v1/Android", while "v1" would give "v1Android".
void LessonPreview::Check(const std::string& archiveBuildFolder, std::FILE* out) {
    // The lesson as the viewer will read it, with the assets of its archives.
    const auto shelf = orvanapack::OpenArchiveShelf(data_ / "storage/orvana-lab/AssetBundles" /
                                                    (archiveBuildFolder + "Android"));
    lesson_check::LessonCheckOptions check;
    check.scene = scene_;
    // The check only borrows the shelf, which must stay alive until CheckLessons has returned.
    check.archives = shelf.get();
    const lesson_check::LessonCheckReport report = lesson_check::CheckLessons(data_, check);
    for (const auto& problem : report.problems)
        std::fprintf(out, "%s\n", problem.ToString().c_str());
    // Put at the front so that the panel shows the check's result ahead of the quiz note Start may
    // have added.
    notes_.insert(notes_.begin(), "Checks: " + lesson_check::Summary(report) +
                                      (report.problems.empty() ? "" : " (listed in the terminal)"));
}

void LessonPreview::WritePreferences() const {
    using engine::PlayerPrefs;
    // The token is registered for redaction before it is written anywhere else in this method.
    Redaction::AddSecret(lesson_->token);
    PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "online");
    PlayerPrefs::SetString(PrefsKey::UserID, lesson_->owner.user_id);
    PlayerPrefs::SetString(PrefsKey::JWTToken, lesson_->token);
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    PlayerPrefs::SetString(PrefsKey::AccountEmail, lesson_->owner.email);
    PlayerPrefs::SetString(PrefsKey::AccountDisplayName, lesson_->owner.name);
    OrvanaDataManager::Email = lesson_->owner.email;

    const backend::SceneRecord& scene = lesson_->scene;
    SceneFacadeModel facade(scene.name, scene.author);
    facade.uid = scene.uid;
    facade.owner_uid = scene.owner_uid;
    facade.description = scene.description;
    // A classroom's scene: the quiz is fetched and scored as a student's would be.
    WriteSceneEntryPreferences(facade, scene.owner_uid, true);
    // Written even when it is empty, so that a classroom left over from an earlier run does not
    // stay in force.
    PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, lesson_->classroom);
    // The touch and gyro modes store an empty device, which clears one left by a headset run. A
    // mode that is not in the table changes neither preference.
    for (const ModeScreen& mode : kModes) {
        if (mode_ == mode.mode) {
            PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, mode.sceneLoader);
            PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, mode.vrDevice);
        }
    }
    PlayerPrefs::Save();
}

// Check has to run before this for its summary to be among the notes handed to the panel.
void LessonPreview::Prepare(engine::World& world) const {
    RequestPreviewPanel(
        world,
        "Preview: " + lesson_->scene.owner_uid + "/" + lesson_->scene.name + " (" + mode_ + ")",
        notes_);
    SessionChecks::StartLoginTimeFetch(world);
}

}  // namespace orvana::app

// The preview module's entry point (app/preview_module.h).
extern "C" [[gnu::visibility("default")]] orvana::app::PreviewSession* OrvanaMakePreviewSession() {
    // Ownership passes to the caller; LoadPreviewSession puts the pointer into a unique_ptr at
    // once. C linkage keeps the exported name unmangled, so it can be found by the string in
    // kMakePreviewSession.
    return new orvana::app::LessonPreview();
}
