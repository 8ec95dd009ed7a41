// What the video players did, for observers outside the subsystem (the headless driver's event
// stream): play, pause, seek, stop and end of each video, and the monitors' freezes and losses.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/game_object.h"

namespace orvana {

struct VideoAction {
    engine::GameObject* interaction = nullptr;  // the interaction's object (null when unknown)
    std::string action;                         // "play", "pause", "seek", "stop" or "end"
    double time = 0;                            // seconds
    double length = 0;                          // seconds, 0 until prepared
};

struct VideoReports {
    static engine::Event<const VideoAction&>& Action() {
        static engine::Event<const VideoAction&> event;
        return event;
    }
    static engine::Event<>& Frozen() {
        static engine::Event<> event;
        return event;
    }
    static engine::Event<>& Restored() {
        static engine::Event<> event;
        return event;
    }
    static engine::Event<>& ConnectionLost() {
        static engine::Event<> event;
        return event;
    }
};

}  // namespace orvana
