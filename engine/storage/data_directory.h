// Where the application keeps its files, in the desktop's base folders: its data (saved scenes,
// media, saved files, the log file, preferences), its caches (the archive cache, the temporary
// cache), its state (what a window remembers) and its configuration, each named after the
// program. A configured root (a test's or a portable run's) holds all of them.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class DataDirectory {
public:
    // Names the default folders after the program: $XDG_DATA_HOME/<name> (else
    // ~/.local/share/<name>), $XDG_CACHE_HOME/<name> (~/.cache/<name>), $XDG_STATE_HOME/<name>
    // (~/.local/state/<name>) and $XDG_CONFIG_HOME/<name> (~/.config/<name>); without a home, the
    // temporary folder's <name>. Without a name, the running executable's file name. The
    // application calls it first, before any use.
    static void SetApplicationName(std::string name);
    // Sets the one root of every folder (an empty one: back to the defaults); "persistent" and
    // "cache" subdirectories are created on demand.
    static void Configure(const std::filesystem::path& root);
    // The data folder.
    static const std::filesystem::path& Root();
    // The caches' folder, the state folder and the configuration folder: the root when one is
    // configured. Neither is created here.
    static std::filesystem::path CacheRoot();
    static std::filesystem::path StateRoot();
    static std::filesystem::path ConfigRoot();
    // Creates the data folder with its persistent folder and the temporary cache; returns why
    // they cannot be used (not creatable, not folders, not writable), empty when they can.
    static std::string Prepare();

    // The application's private writable directory, without a trailing separator.
    static std::string PersistentDataPath();
    // The cache folder's "cache", which the system may clear.
    static std::string TemporaryCachePath();
};

}  // namespace engine
