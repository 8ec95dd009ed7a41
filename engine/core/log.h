// The engine's own log: warnings and errors of the engine and of system code that are not
// part of the product's log file. Warnings and errors go to stderr unless a sink is installed
// (tests, driver); debug and info lines only reach a sink (the on-screen log mirror).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // Per-frame detail for developers (progress counts): never printed by default.
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Replaces the sink; an empty sink restores the default (stderr for warnings and errors).
    static void SetSink(Sink sink);
};

}  // namespace engine
