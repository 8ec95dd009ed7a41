// The viewer's configuration: service addresses, the archive folder and stall time, the request
// time-outs, the logger's token and the TLS trust file. Values come from the defaults (the local
// back end on loopback), then a JSON file (--config, or the default file), then single overrides
// from the command line; Apply() hands them to the parts that use them. Every setting is
// described in docs/configuration.md.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/curl_transport.h"

namespace orvana {

struct ViewerSettings {
    std::string cloudFunctionBaseUrl = "http://127.0.0.1:8080/functions/";
    std::string videoFunctionBaseUrl = "http://127.0.0.1:8080/functions/";
    std::string storageBaseUrl = "http://127.0.0.1:8080/storage/";
    std::string signInBaseUrl = "http://127.0.0.1:8080/auth/";
    std::string archiveBuildFolder = "v1/";
    double archiveStallSeconds = 30;
    double connectTimeoutSeconds = 15;  // every request: name lookup, connection, TLS handshake
    double requestStallSeconds = 30;    // every request: how long it may move (almost) no bytes
    std::string viewerLoggerTestToken;  // key "ViewerLogger.testToken"
    std::string caFile;                 // an extra CA bundle; empty: the system's store only
    // Google sign-in of an installed application (authorization code with PKCE).
    std::string googleClientId = "orvana-viewer-local";
    std::string googleAuthorizationUrl = "http://127.0.0.1:8080/oauth/v2/auth";
    std::string googleTokenUrl = "http://127.0.0.1:8080/oauth/v2/token";
    std::string pushBaseUrl = "http://127.0.0.1:8080/push/v1/";
    std::string internetProbeUrl = "http://127.0.0.1:8080/generate_204";
    std::string viewerDevice = "android";                // key "VersionChecker.device"
    std::string storePackageId = "id.orvanalab.viewer";  // key "VersionChecker.packageId"
    // Opens the system's Bluetooth settings (the pairing step of the controller instructions).
    std::string bluetoothSettingsCommand = "xdg-open settings://bluetooth";
    // Where a shared scene's author picture is read ({storage}: storage base, {uid}: user id).
    std::string profilePictureUrlTemplate = "{storage}orvana-lab/ProfilePictures/{uid}.png";
    // How video links become stream addresses: "backend" ("getMP4URL") or "command".
    std::string videoStreamResolver = "backend";
    // The program asked for a link's stream address (run without a shell, split on blanks).
    std::string videoResolverCommand = "yt-dlp -g -f best[ext=mp4]/mp4";
    // The window's interface scale (texts and controls), which its zoom keys multiply.
    double interfaceScale = 1;
    static constexpr double kMinInterfaceScale = 0.5;
    static constexpr double kMaxInterfaceScale = 2;
    // The developer diagnostics are composed on every screen but hidden unless this is set
    // (F3 shows and hides them while the viewer runs).
    bool showDiagnostics = false;

    // One setting as the file and the command line name it, for help texts.
    struct Description {
        std::string key;
        std::string kind;  // "url", "page", "folder", "seconds", "scale", "text", "file", "switch"
        std::string defaultValue;
        std::string meaning;
    };
    static std::vector<Description> Describe();

    // The process-wide values (the defaults until changed).
    static const ViewerSettings& Current();
    // Back to the defaults.
    static void Reset();

    // Reads a JSON object of settings over the current values. Nothing changes when the file
    // cannot be read, is over kMaxFileBytes, is not a JSON object, names an unknown key or holds
    // a bad value; `error` then says which and why.
    static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;
    // The file read when --config names none, if it exists: config.json in the configuration
    // folder ($XDG_CONFIG_HOME/orvana-viewer, or the data directory given with --data-dir).
    static std::filesystem::path DefaultFile();
    static bool LoadFile(const std::filesystem::path& path, std::string* error = nullptr);
    static bool LoadJson(std::string_view text, std::string* error = nullptr);

    // One override, written as on the command line (numbers as decimal text). False, with
    // `error` set, for an unknown key or a bad value.
    static bool Set(std::string_view key, std::string_view value, std::string* error = nullptr);

    // Hands the current values to their users: the server endpoints (ConstantStrings) and the
    // logger's token as a secret that the logs redact. Call once after loading, before the
    // first screen is composed.
    static void Apply();

    // The options of the real HTTP transport (the extra CA file and the time-outs).
    static engine::CurlTransportOptions TransportOptions();
};

}  // namespace orvana
