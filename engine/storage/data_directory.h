// Where the application keeps its files: the persistent data directory (saved scenes, media,
// saved files, the log file) and the temporary cache directory, both under one configured root.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class DataDirectory {
public:
    // Names the default root after the program: $XDG_DATA_HOME/<name>, else
    // ~/.local/share/<name>, else the temporary folder's <name>. Without a name, the running
    // executable's file name. The application calls it first, before any use.
    static void SetApplicationName(std::string name);
    // Sets the root (an empty one: back to the default); "persistent" and "cache" subdirectories
    // are created on demand.
    static void Configure(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    // Creates the root with its persistent and cache folders; returns why they cannot be used
    // (not creatable, not folders, not writable), empty when they can.
    static std::string Prepare();

    // The application's private writable directory, without a trailing separator.
    static std::string PersistentDataPath();
    static std::string TemporaryCachePath();
};

}  // namespace engine
