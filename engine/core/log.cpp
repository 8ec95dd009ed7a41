// With no sink installed, warnings and errors go to stderr and debug and info lines are dropped;
// the sink is swapped under a lock, so threads may log.
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// A function-local static is built on first use, so logging also works during static
// initialization.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(level, text);
        return;
    }
    if (level == LogLevel::Debug || level == LogLevel::Info)
        return;
    const char* prefix = level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

}  // namespace engine
