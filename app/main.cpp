// orvana-viewer: sets up the data directory, preferences and service addresses, composes the
// screens and runs the frame loop, headless under a script or on the real clock.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/event_stream.h"
#include "app/headless_driver.h"
#include "app/preview_module.h"
#include "app/script.h"
#include "app/viewer_options.h"
#include "app/window_module.h"
#include "engine/account/authentication_service.h"
#include "engine/account/google_sign_in.h"
#include "engine/account/push_messaging.h"
#include "engine/core/world.h"
#include "engine/net/curl_transport.h"
#include "engine/net/http.h"
#include "engine/services/services.h"
#include "engine/services/url_opener.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"
#include "engine/storage/preferences.h"
#include "engine/video/stream_resolver.h"
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/log_mirror.h"
#include "src/localization/text_localization_manager.h"
#include "src/logging/log_handler.h"
#include "src/scene_entry/scene_selection.h"
#include "src/scene_entry/shared_link.h"
#include "src/screens/account_screens.h"
#include "src/screens/screens.h"
#include "src/video/video_loader.h"

namespace {

using orvana::app::ExitCode;

// Returns nothing only when the file cannot be opened. An empty file is still a script, with empty
// text, and "-" reads standard input until it ends.
std::optional<std::string> ReadScript(const std::string& file) {
    if (file == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Needs the preferences already open. Assignments are applied in the order given, so the last one
// for a repeated key stands. The number conversions throw when the text does not start with a
// number, and nothing here catches that, so the values must have been checked while parsing the
// options.
void WritePrefs(const orvana::app::ViewerOptions& options) {
    using Type = orvana::app::PrefAssignment::Type;
    for (const auto& pref : options.prefs) {
        switch (pref.type) {
            case Type::String:
                engine::PlayerPrefs::SetString(pref.key, pref.value);
                break;
            case Type::Int:
                engine::PlayerPrefs::SetInt(pref.key,
                                            static_cast<std::int32_t>(std::stoll(pref.value)));
                break;
            case Type::Float:
                engine::PlayerPrefs::SetFloat(pref.key, std::stof(pref.value));
                break;
        }
    }
}

// Settings: the configuration file first (--config, else config.json in the configuration folder
// when there is one), then each address given on the command line.
bool ConfigureSettings(const orvana::app::ViewerOptions& options) {
    std::string error;
    const std::filesystem::path file = options.config_file.empty()
                                           ? orvana::ViewerSettings::DefaultFile()
                                           : std::filesystem::path(options.config_file);
    std::error_code absent;
    if ((!options.config_file.empty() || std::filesystem::exists(file, absent)) &&
        !orvana::ViewerSettings::LoadFile(file, &error)) {
        std::fprintf(stderr, "orvana-viewer: %s\n", error.c_str());
        return false;
    }
    const std::pair<const char*, const std::string*> overrides[] = {
        {"cloudFunctionBaseUrl", &options.functions_url},
        {"videoFunctionBaseUrl", &options.video_functions_url},
        {"storageBaseUrl", &options.storage_url},
        {"signInBaseUrl", &options.auth_url},
    };
    for (const auto& [key, value] : overrides) {
        if (value->empty())
            continue;
        if (!orvana::ViewerSettings::Set(key, *value, &error)) {
            std::fprintf(stderr, "orvana-viewer: %s\n", error.c_str());
            return false;
        }
    }
    // An orvana-backend also stands in for the identity provider, the probe page and the push
    // channel.
    if (!options.backend_url.empty()) {
        std::string base = options.backend_url;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        const std::pair<const char*, std::string> backend[] = {
            {"googleAuthorizationUrl", base + "/oauth/v2/auth"},
            {"googleTokenUrl", base + "/oauth/v2/token"},
            {"internetProbeUrl", base + "/generate_204"},
            {"pushBaseUrl", base + "/push/v1/"},
        };
        for (const auto& [key, value] : backend) {
            if (!orvana::ViewerSettings::Set(key, value, &error)) {
                std::fprintf(stderr, "orvana-viewer: %s\n", error.c_str());
                return false;
            }
        }
    }
    if (const auto& resolver = orvana::ViewerSettings::Current().videoStreamResolver;
        resolver != "backend" && resolver != "command") {
        std::fprintf(stderr,
                     "orvana-viewer: videoStreamResolver must be \"backend\" or \"command\"\n");
        return false;
    }
    orvana::ViewerSettings::Apply();
    engine::Http::SetTransport(
        std::make_unique<engine::CurlTransport>(orvana::ViewerSettings::TransportOptions()));
    // Every engine log line is redacted and mirrored on the diagnostics display.
    engine::Log::SetSink(orvana::DebugBuild::EngineLogSink());
    return true;
}

// The device services of the account: Google sign-in through the system browser (the headless
// driver plays the browser), the authentication service and the push channel of the back end.
void InstallAccountServices(bool headless) {
    if (!headless)
        engine::Services::SetOpener(std::make_unique<engine::DesktopUrlOpener>());
    // The sign-in gets a function instead of fixed addresses: the settings are read whenever it is
    // called. The authentication and push clients below are set up the same way.
    engine::Services::SetSignIn(std::make_unique<engine::LoopbackGoogleSignIn>([] {
        const auto& settings = orvana::ViewerSettings::Current();
        engine::OAuthSettings oauth;
        oauth.authorizationUrl = settings.googleAuthorizationUrl;
        oauth.tokenUrl = settings.googleTokenUrl;
        return oauth;
    }));
    engine::Services::SetAuthentication(std::make_unique<engine::RestAuthenticationService>(
        [] { return orvana::ViewerSettings::Current().signInBaseUrl; }));
    // Unlike the addresses, the kind of resolver and its command are read once, here, so
    // ConfigureSettings must have succeeded before this runs.
    if (orvana::ViewerSettings::Current().videoStreamResolver == "command")
        engine::Services::SetStreamResolver(std::make_unique<engine::CommandStreamResolver>(
            engine::CommandStreamResolver::SplitCommand(
                orvana::ViewerSettings::Current().videoResolverCommand)));
    else
        engine::Services::SetStreamResolver(std::make_unique<orvana::BackendStreamResolver>());
    engine::Services::SetPush(std::make_unique<engine::LongPollPushClient>(
        [] { return orvana::ViewerSettings::Current().pushBaseUrl; }));
}

}  // namespace

namespace {

// What a headless preview without a script checks: the lesson loads and nothing is left out.
constexpr const char* kPreviewCheckScript = R"(until load-finished within 120
expect-not skipped
expect-not media-dropped
quit
)";

// A folder made for this run and removed with everything in it when the run ends.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    bool Make(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            return false;
        path_ = pattern;
        return true;
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The shipped data beside the program: bin/../share/orvana-viewer when installed, a link to the
// source tree's data/ in the build tree.
std::filesystem::path ShippedDataFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / ORVANA_SHIPPED_DATA_FROM_PROGRAM).lexically_normal();
}

// A link the desktop handed over waits for the gallery's shared-scene panel; a link with
// missing or unsafe values is refused with a log line.
void HandOverSharedLink(engine::World& world, const std::string& link) {
    // Filled by the parser when it refuses the link, and used only for the log line. A refused
    // link does not stop the viewer; it starts as if none had been given.
    std::string why;
    if (auto shared = orvana::ParseSharedLink(link, &why)) {
        orvana::PendingSharedLink::Set(world, std::move(*shared));
        return;
    }
    orvana::LogHandler::WriteToViewerLog("Shared Link Refused : " + why + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = orvana::app::ParseViewerOptions(argc, argv);
    if (parsed.stop) {
        std::fputs((parsed.message + "\n").c_str(),
                   parsed.exit_code == orvana::app::kExitDone ? stdout : stderr);
        return parsed.exit_code;
    }
    orvana::app::ViewerOptions& options = parsed.options;

    orvana::app::ParsedScript script;
    if (!options.script_file.empty()) {
        auto source = ReadScript(options.script_file);
        if (!source) {
            std::fprintf(stderr, "cannot read script %s\n", options.script_file.c_str());
            return orvana::app::kExitUsage;
        }
        script = orvana::app::ParseScript(*source);
        if (!script.Ok()) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return orvana::app::kExitUsage;
        }
    }

    std::FILE* event_file = nullptr;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned_file(nullptr, std::fclose);
    if (options.events_file == "-") {
        event_file = stdout;
    } else if (!options.events_file.empty()) {
        owned_file.reset(std::fopen(options.events_file.c_str(), "w"));
        if (!owned_file) {
            std::fprintf(stderr, "cannot write events to %s\n", options.events_file.c_str());
            return orvana::app::kExitUsage;
        }
        event_file = owned_file.get();
    }

    // A preview serves its lesson from this process, in a data folder of its own unless one is
    // named; declared first, so that both outlive the world and the folder goes last.
    TemporaryFolder preview_folder;
    std::unique_ptr<orvana::app::PreviewSession> preview;
    if (!options.preview_scene.empty()) {
        if (options.data_dir.empty()) {
            if (!preview_folder.Make("orvana-preview-")) {
                std::fprintf(stderr, "orvana-viewer: no temporary folder for the preview\n");
                return orvana::app::kExitFailure;
            }
            options.data_dir = preview_folder.Path().string();
        }
        std::string why;
        preview = orvana::app::LoadPreviewSession(&why);
        if (!preview || !preview->Start(options, why)) {
            std::fprintf(stderr, "orvana-viewer: %s\n", why.c_str());
            return orvana::app::kExitFailure;
        }
        orvana::app::UseBackend(options, preview->BackendUrl());
        options.first_screen = std::string(orvana::SceneSelection::kViewerScreen);
        // Headless and without a script, a preview is a check: the lesson loads, nothing left out.
        if (options.headless && script.commands.empty())
            script = orvana::app::ParseScript(kPreviewCheckScript);
    }

    engine::DataDirectory::SetApplicationName(orvana::app::kProgramName);
    if (!options.data_dir.empty())
        engine::DataDirectory::Configure(options.data_dir);
    if (const std::string unusable = engine::DataDirectory::Prepare(); !unusable.empty()) {
        std::fprintf(stderr, "orvana-viewer: the data directory cannot be used: %s\n",
                     unusable.c_str());
        return orvana::app::kExitFailure;
    }
    // Before anything is written: what a killed run left half-written goes.
    engine::RemoveStaleTemporaryFiles(engine::DataDirectory::Root());
    if (engine::DataDirectory::CacheRoot() != engine::DataDirectory::Root())
        engine::RemoveStaleTemporaryFiles(engine::DataDirectory::CacheRoot());
    engine::PlayerPrefs::Open();
    if (preview)
        preview->WritePreferences();
    WritePrefs(options);
    if (!ConfigureSettings(options))
        return orvana::app::kExitUsage;
    if (preview)
        preview->Check(orvana::ViewerSettings::Current().archiveBuildFolder, stderr);
    const std::filesystem::path assets = options.assets_dir.empty()
                                             ? ShippedDataFolder()
                                             : std::filesystem::path(options.assets_dir);
    if (orvana::LoadSharedTranslationTables(assets / "localization").empty()) {
        std::fprintf(stderr,
                     "orvana-viewer: no translation tables in %s (--assets names the shipped "
                     "data); texts stay in English\n",
                     (assets / "localization").c_str());
    }

    const double step = 1.0 / options.fps;
    const bool fixed_clock = options.headless || options.fixed_step;
    engine::World world(fixed_clock ? step : 0.0);
    // On the real clock frames are paced to the requested rate.
    if (!fixed_clock)
        world.SetFramePeriod(step);
    InstallAccountServices(options.headless);
    // The push channel's waiting request does not hold the headless clock back.
    world.SetNetworkPhase(
        [step, &world] { engine::Services::PollNetwork(step, world.GetClock().UnscaledTime()); });

    orvana::app::EventStream json_events(event_file, orvana::app::EventStream::Format::JsonLines);
    orvana::app::EventStream transcript(stdout, orvana::app::EventStream::Format::Transcript);
    orvana::app::EventStream& events = event_file ? json_events : transcript;
    // Events written to a file leave standard output to the readable transcript.
    if (event_file && event_file != stdout)
        json_events.AddTranscript(stdout);
    orvana::app::HeadlessDriver driver(world, events);
    // A headless run never opens the window module, nor the libraries it brings in.
    std::unique_ptr<orvana::app::ViewerWindow> window;
    if (!options.headless) {
        std::string why;
        window = orvana::app::LoadViewerWindow(world, options, &why);
        if (!window || !window->Open(driver, &why)) {
            std::fprintf(stderr, "orvana-viewer: %s (--headless runs without a window)\n",
                         why.c_str());
            return orvana::app::kExitFailure;
        }
    }
    orvana::RegisterScreens(world);
    if (preview)
        preview->Prepare(world);
    if (!options.open_link.empty())
        HandOverSharedLink(world, options.open_link);

    world.LoadScene(options.first_screen.empty() ? std::string(orvana::kBootScreen)
                                                 : options.first_screen);
    if (script.commands.empty()) {
        // No script: run until the viewer quits or the time limit passes.
        script.commands.push_back({orvana::app::Command::Kind::Wait, 0, "(no script)", "", "",
                                   options.max_seconds.value_or(600.0), 60});
    }
    int status = driver.Run(script, options.max_seconds);
    if (std::string why; window && !window->Finish(&why)) {
        std::fprintf(stderr, "orvana-viewer: no screenshot: %s\n", why.c_str());
        if (status == orvana::app::kExitDone)
            status = orvana::app::kExitFailure;
    }
    engine::PlayerPrefs::Save();
    if (!driver.FailureMessage().empty()) {
        std::fprintf(stderr, "orvana-viewer: %s\n", driver.FailureMessage().c_str());
    }
    if (event_file != stdout) {
        std::printf("done: %lld frames, %.3f simulated seconds, exit status %d\n",
                    driver.FramesRun(), world.GetClock().UnscaledTime(), status);
    }
    return status;
}
