// The command is started with posix_spawnp and never waited for; a missing command is a warning,
// not a failure of the caller.
#include "engine/services/system_settings.h"

#include <spawn.h>

#include <csignal>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

bool CommandSystemSettings::OpenBluetoothSettings() {
    if (bluetooth_command_.empty()) {
        Log::Warning("no command is set to open the Bluetooth settings");
        return false;
    }
    std::signal(SIGCHLD, SIG_IGN);  // the viewer never waits for the settings window
    // posix_spawnp wants mutable, null-terminated arrays, so `argv` points into this copy, which
    // must stay alive and unresized until the call returns.
    std::vector<std::string> words = bluetooth_command_;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv.front(), nullptr, nullptr, argv.data(), environ) != 0) {
        Log::Warning("cannot start " + words.front() + " to open the Bluetooth settings");
        return false;
    }
    return true;
}

}  // namespace engine
