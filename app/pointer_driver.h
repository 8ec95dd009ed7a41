// The driver's view of the pointer: the dwell's progress, interactions activated (and whatever
// else their behaviours report), audio sources starting and stopping and music fades ending, as
// events; and the eye turned to a raw direction or to the empty sky.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "app/event_stream.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace orvana::app {

class PointerDriver {
public:
    PointerDriver(engine::World& world, EventStream& events);
    ~PointerDriver();
    PointerDriver(const PointerDriver&) = delete;
    PointerDriver& operator=(const PointerDriver&) = delete;

    // "none" (the empty sky) or "dir X Y Z"; true when `target` is one of them, with `failure`
    // set when it could not turn the eye. Other targets are left to the caller.
    bool TurnEye(const std::string& target, std::string& failure);
    // The direction of "dir X Y Z" (not all zero), or none.
    static std::optional<engine::Vector3> ParseDirection(const std::string& target);

private:
    struct Placed {
        engine::Handle<engine::GameObject> copy;
        int id = 0;
        int kind = 0;
    };
    const Placed* FindPlaced(engine::GameObject& object) const;
    void OnDwell(engine::GameObject& target, float fill);

    engine::World& world_;
    EventStream& events_;
    engine::ListenerId placed_ = 0;
    engine::ListenerId dwell_ = 0;
    engine::ListenerId actions_ = 0;
    engine::ListenerId playback_ = 0;
    engine::ListenerId fade_ = 0;
    std::map<const void*, Placed> placed_copies_;
    engine::Handle<engine::GameObject> dwell_target_;
    int dwell_tenth_ = -1;  // the last reported tenth of the dwell on that target
};

}  // namespace orvana::app
