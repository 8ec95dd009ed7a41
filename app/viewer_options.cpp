// Options are checked as they are read: file options must not name a folder and numbers must
// be finite, so a mistake fails at start, not halfway through a run.
#include "app/viewer_options.h"

#include <cstdio>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "orvana_version.h"

namespace orvana::app {
namespace {

// Splits "KEY=VALUE"; false when there is no "=" or the key is empty.
bool SplitAssignment(const std::string& text, std::string& key, std::string& value) {
    // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c". "a=" is accepted
    // with an empty value.
    auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    key = text.substr(0, equals);
    value = text.substr(equals + 1);
    return true;
}

// File options name files: a directory in their place would read as empty or fail late.
const CLI::Validator& NotADirectory() {
    static const CLI::Validator validator(
        [](std::string& value) -> std::string {
            // With an error code the directory test does not throw; a path that cannot be examined
            // counts as no directory and passes here.
            std::error_code error;
            if (value != "-" && std::filesystem::is_directory(value, error))
                return value + " is a directory, not a file";
            return {};
        },
        "FILE");
    return validator;
}

// Numbers on the command line are finite: "nan" or "inf" would switch a limit off.
bool IsFiniteNumber(const std::string& text) {
    double number = 0;
    // The whole text must be consumed, so "5s" fails because parsing ends after the 5. "nan" does
    // parse and is caught by the finiteness test, while "1e999" fails through the status.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), number);
    return status == std::errc() && end == text.data() + text.size() && std::isfinite(number);
}

// For CLI11 an empty result accepts the value, and any other text is the error shown to the user.
const CLI::Validator& FiniteNumber() {
    static const CLI::Validator validator(
        [](std::string& value) -> std::string {
            return IsFiniteNumber(value) ? std::string() : value + " is not a finite number";
        },
        "NUMBER");
    return validator;
}

}  // namespace

// "base" and "auth" give "base/auth/"; "base/" and "auth/" give the same. An empty base still gets
// a slash, which gives "/auth/".
std::string JoinBase(const std::string& base, const std::string& path) {
    std::string joined = base;
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    joined += path;
    if (joined.back() != '/')
        joined += '/';
    return joined;
}

ParsedOptions ParseViewerOptions(int argc, char** argv) {
    ParsedOptions parsed;
    ViewerOptions& o = parsed.options;
    CLI::App cli{"orvana-viewer: the Orvana Lab student viewer"};
    cli.add_option("--data-dir", o.data_dir, "persistent data, preferences and caches");
    cli.add_option("--config", o.config_file, "JSON configuration file")->check(NotADirectory());
    cli.add_option("--backend", o.backend_url,
                   "base address of an orvana-backend (sets the four service bases)");
    cli.add_option("--functions-url", o.functions_url, "cloud function base address");
    cli.add_option("--video-functions-url", o.video_functions_url,
                   "video cloud function base address");
    cli.add_option("--storage-url", o.storage_url, "storage base address");
    cli.add_option("--auth-url", o.auth_url, "sign-in service base address");
    cli.add_option("--assets", o.assets_dir, "folder of shipped data (translation tables)");
    cli.add_flag("--headless", o.headless, "no window; fixed-step clock");
    cli.add_option("--fps", o.fps, "frames per simulated second")->check(CLI::Range(1, 1000));
    cli.add_option("--script", o.script_file, "driver script (- for standard input)")
        ->check(NotADirectory());
    cli.add_option("--events", o.events_file, "event stream as JSON lines (- for standard output)")
        ->check(NotADirectory());
    std::vector<std::string> pref_strings, pref_ints, pref_floats;
    cli.add_option("--pref", pref_strings, "KEY=VALUE: a string preference written before start");
    cli.add_option("--pref-int", pref_ints, "KEY=N: an integer preference");
    cli.add_option("--pref-float", pref_floats, "KEY=X: a float preference");
    cli.add_option("--screen", o.first_screen, "the first screen to open");
    cli.add_option("--open-link", o.open_link,
                   "a shared scene link (orvana-lab://scene?uid=...&name=...&author=...)");
    cli.add_option("--screenshot", o.screenshot_file,
                   "write the window's last frame as PNG when the run ends")
        ->check(NotADirectory());
    std::string window_size;
    cli.add_option("--window-size", window_size, "WIDTHxHEIGHT of the window (1280x720)");
    cli.add_flag("--fixed-step", o.fixed_step, "the window runs on the fixed-step clock too");
    cli.add_flag("--mute", o.mute, "the window plays no sound");
    cli.add_flag("--frame-stats", o.frame_stats,
                 "print the window's mean frame times (world, draw list, GL) at the end");
    cli.add_option("--font", o.font_file, "TrueType font of the window's texts")
        ->check(CLI::ExistingFile);
    std::vector<std::string> preview;
    cli.add_option("--preview", preview,
                   "DATA AUTHOR/NAME: open that lesson of a content folder at once (the folder "
                   "orvana-backend --data takes), served from this process")
        ->expected(2);
    auto* mode_option =
        cli.add_option("--mode", o.preview_mode, "the preview's viewing mode: touch, gyro, headset")
            ->check(CLI::IsMember({"touch", "gyro", "headset"}));
    double max_seconds = 0;
    auto* max_option = cli.add_option("--max-seconds", max_seconds, "simulated time limit")
                           ->check(FiniteNumber())
                           ->check(CLI::PositiveNumber);
    cli.set_version_flag("--version", std::string(kProgramName) + " " + std::string(kVersion),
                         "print the version and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.stop = true;
        parsed.message = cli.help();
        return parsed;
    } catch (const CLI::CallForVersion& version) {
        parsed.stop = true;
        parsed.message = version.what();
        return parsed;
    } catch (const CLI::ParseError& e) {
        parsed.stop = true;
        parsed.exit_code = kExitUsage;
        parsed.message = e.what();
        return parsed;
    }
    if (*max_option)
        o.max_seconds = max_seconds;
    if (!window_size.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(window_size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' ||
            w < 16 || h < 16 || w > 8192 || h > 8192) {
            parsed.stop = true;
            parsed.exit_code = kExitUsage;
            parsed.message =
                "--window-size needs WIDTHxHEIGHT (16 to 8192), got '" + window_size + "'";
            return parsed;
        }
        o.window_width = w;
        o.window_height = h;
        o.window_size_given = true;
    }
    if (o.headless && !o.screenshot_file.empty()) {
        parsed.stop = true;
        parsed.exit_code = kExitUsage;
        parsed.message = "--screenshot needs the window: leave out --headless";
        return parsed;
    }

    auto add_prefs = [&](const std::vector<std::string>& list, PrefAssignment::Type type,
                         const char* option) {
        for (const auto& text : list) {
            PrefAssignment assignment;
            assignment.type = type;
            if (!SplitAssignment(text, assignment.key, assignment.value)) {
                parsed.stop = true;
                parsed.exit_code = kExitUsage;
                parsed.message = std::string(option) + " needs KEY=VALUE, got '" + text + "'";
                return false;
            }
            if (type != PrefAssignment::Type::String) {
                try {
                    std::size_t used = 0;
                    if (type == PrefAssignment::Type::Int) {
                        long long n = std::stoll(assignment.value, &used);
                        if (n < INT32_MIN || n > INT32_MAX)
                            throw std::out_of_range("int");
                    } else {
                        // Checked as the float it is stored as; NaN and infinities are refused.
                        if (!std::isfinite(std::stof(assignment.value, &used)))
                            throw std::invalid_argument("not finite");
                    }
                    if (used != assignment.value.size())
                        throw std::invalid_argument("trailing");
                } catch (const std::exception&) {
                    parsed.stop = true;
                    parsed.exit_code = kExitUsage;
                    parsed.message = std::string(option) + ": not a " +
                                     (type == PrefAssignment::Type::Int ? "whole" : "finite") +
                                     " number in '" + text + "'";
                    return false;
                }
            }
            o.prefs.push_back(std::move(assignment));
        }
        return true;
    };
    if (!add_prefs(pref_strings, PrefAssignment::Type::String, "--pref") ||
        !add_prefs(pref_ints, PrefAssignment::Type::Int, "--pref-int") ||
        !add_prefs(pref_floats, PrefAssignment::Type::Float, "--pref-float")) {
        return parsed;
    }
    auto refuse = [&](std::string message) {
        parsed.stop = true;
        parsed.exit_code = kExitUsage;
        parsed.message = std::move(message);
        return parsed;
    };
    if (!preview.empty()) {
        const auto slash = preview[1].find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == preview[1].size())
            return refuse(
                "--preview needs DATA AUTHOR/NAME (the owner's uid and the scene's "
                "name), got '" +
                preview[1] + "'");
        if (!o.backend_url.empty() || !o.functions_url.empty() || !o.storage_url.empty() ||
            !o.auth_url.empty() || !o.video_functions_url.empty())
            return refuse(
                "--preview serves the lesson itself: leave out --backend and the "
                "service addresses");
        if (!o.first_screen.empty() || !o.open_link.empty())
            return refuse("--preview opens the lesson: leave out --screen and --open-link");
        o.preview_data = preview[0];
        o.preview_scene = preview[1];
    } else if (*mode_option) {
        return refuse("--mode goes with --preview");
    }
    UseBackend(o, o.backend_url);
    return parsed;
}

void UseBackend(ViewerOptions& o, const std::string& url) {
    o.backend_url = url;
    if (!o.backend_url.empty()) {
        if (o.functions_url.empty())
            o.functions_url = JoinBase(o.backend_url, "functions");
        if (o.video_functions_url.empty()) {
            o.video_functions_url = JoinBase(o.backend_url, "functions");
        }
        if (o.storage_url.empty())
            o.storage_url = JoinBase(o.backend_url, "storage");
        if (o.auth_url.empty())
            o.auth_url = JoinBase(o.backend_url, "auth");
    }
    for (std::string* base :
         {&o.functions_url, &o.video_functions_url, &o.storage_url, &o.auth_url}) {
        if (!base->empty() && base->back() != '/')
            *base += '/';
    }
}

}  // namespace orvana::app
