// Command-line options of orvana-viewer.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvana::app {

// The program's name; it names the folder of the default data directory.
inline constexpr const char* kProgramName = "orvana-viewer";

struct PrefAssignment {
    enum class Type { String, Int, Float } type = Type::String;
    std::string key;
    std::string value;
};

struct ViewerOptions {
    std::string data_dir;  // empty: the user's XDG data directory
    std::string config_file;
    std::string backend_url;
    std::string functions_url;
    std::string video_functions_url;
    std::string storage_url;
    std::string auth_url;
    std::string assets_dir;  // translation tables and other shipped data
    bool headless = false;
    int fps = 60;
    std::string script_file;  // "-" for standard input
    std::string events_file;  // "-" for standard output
    std::vector<PrefAssignment> prefs;
    std::string first_screen;
    std::string open_link;  // a shared scene link handed over by the desktop
    std::optional<double> max_seconds;
    // The window (without --headless).
    std::string screenshot_file;  // the last frame as PNG at the end of the run
    int window_width = 1280;
    int window_height = 720;
    bool window_size_given = false;  // --window-size: wins over the remembered size
    bool fixed_step = false;         // the headless fixed clock in the window too
    bool mute = false;
    bool frame_stats = false;  // print the window's frame times at the end
    std::string font_file;
    // --preview DATA AUTHOR/NAME: a lesson of that content folder, served from this process.
    std::string preview_data;
    std::string preview_scene;
    std::string preview_mode = "touch";
};

enum ExitCode : int {
    kExitDone = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitExpectationFailed = 3,
    kExitTimeLimit = 4,
};

struct ParsedOptions {
    ViewerOptions options;
    bool stop = false;  // print `message` and stop with `exit_code`
    int exit_code = kExitDone;
    std::string message;  // help text or the usage error
};

ParsedOptions ParseViewerOptions(int argc, char** argv);

// Points the four service bases that are still unset at an orvana-backend's address (empty: none),
// each ending in "/".
void UseBackend(ViewerOptions& options, const std::string& url);

// Joins a base address and a path, with exactly one "/" between them and a trailing "/".
std::string JoinBase(const std::string& base, const std::string& path);

}  // namespace orvana::app
