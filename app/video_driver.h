// The driver's view of the video players: `video` events for every play, pause, seek, stop and
// end, the speed monitor's freezes and restores, the connection checker's losses, the player's
// state for `dump`, and the student's controls (the play/pause button, the progress bar, the
// 360 close button) used through the same widgets a press takes.
#pragma once

#include <map>
#include <string>

#include "app/event_stream.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "nlohmann/json.hpp"

namespace orvana::app {

class VideoDriver {
public:
    VideoDriver(engine::World& world, EventStream& events);
    ~VideoDriver();
    VideoDriver(const VideoDriver&) = delete;
    VideoDriver& operator=(const VideoDriver&) = delete;

    // The player state of `object` (a video player's object), null when it has none.
    nlohmann::ordered_json Describe(const engine::GameObject& object) const;

    // `target` is an interaction id ("161") or "360" for the shared 360 player. Each returns an
    // empty text on success, else why it could not act.
    std::string Toggle(const std::string& target);
    // Presses the progress bar at `fraction` of its width and releases it one frame later (a
    // tap), or after `hold_seconds`; `run` runs that many simulated seconds.
    std::string PressBar(const std::string& target, double fraction, double hold_seconds,
                         const std::function<bool(double)>& run);
    std::string Close();

private:
    engine::GameObject* PlayerObject(const std::string& target, std::string& why) const;

    engine::World& world_;
    EventStream& events_;
    std::map<const engine::GameObject*, int> ids_;
    engine::ListenerId placed_ = 0, action_ = 0, frozen_ = 0, restored_ = 0, lost_ = 0;
};

}  // namespace orvana::app
