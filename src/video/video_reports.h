// What the video players did, for observers outside the subsystem (the headless driver's event
// stream): play, pause, seek, stop and end of each video, and the monitors' freezes and losses.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/run_event.h"

namespace orvana {

struct VideoAction {
    engine::GameObject* interaction = nullptr;  // the interaction's object (null when unknown)
    std::string action;                         // "play", "pause", "seek", "stop" or "end"
    double time = 0;                            // seconds
    double length = 0;                          // seconds, 0 until prepared
};

struct VideoReports {
    static engine::Event<const VideoAction&>& Action() {
        return engine::RunEvent<&VideoReports::Action>();
    }
    static engine::Event<>& Frozen() { return engine::RunEvent<&VideoReports::Frozen>(); }
    static engine::Event<>& Restored() { return engine::RunEvent<&VideoReports::Restored>(); }
    static engine::Event<>& ConnectionLost() {
        return engine::RunEvent<&VideoReports::ConnectionLost>();
    }
};

}  // namespace orvana
