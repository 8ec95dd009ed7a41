// The driver's view of the video players: `video` events for every play, pause, seek, stop and
// end, the speed monitor's freezes and restores, the connection checker's losses, the player's
// state for `dump`, and the student's controls (the play/pause button, the progress bar, the
// 360 close button), which the driver's hands press where they are drawn.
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

    // `target` is an interaction id ("161") or "360" for the shared 360 player. Each returns
    // the control, or null with `why` set.
    engine::GameObject* ToggleControl(const std::string& target, std::string& why);
    engine::GameObject* BarControl(const std::string& target, std::string& why);
    engine::GameObject* CloseControl(std::string& why);

private:
    engine::GameObject* PlayerObject(const std::string& target, std::string& why) const;

    engine::World& world_;
    EventStream& events_;
    std::map<const engine::GameObject*, int> ids_;
    engine::ListenerId placed_ = 0, action_ = 0, frozen_ = 0, restored_ = 0, lost_ = 0;
};

}  // namespace orvana::app
