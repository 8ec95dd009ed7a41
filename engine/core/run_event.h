// Report events that belong to a run: each world keeps its own copy, so a new world starts with no
// listeners. An accessor keys its event by its own address:
//     Event<int>& Report::Scored() { return engine::RunEvent<&Report::Scored>(); }
#pragma once

#include <type_traits>

#include "engine/core/event.h"
#include "engine/core/world.h"

namespace engine {

template <auto Accessor>
using RunEventOf = std::remove_reference_t<std::invoke_result_t<decltype(Accessor)>>;

template <auto Accessor>
struct RunEventSlot {
    RunEventOf<Accessor> event;
};

// With no world running (a test without one, a call after the world is gone) the call reaches a
// per-thread stand-in emptied on every use: nobody listens there and nothing is kept.
template <auto Accessor>
RunEventOf<Accessor>& RunEvent() {
    if (World* world = World::Current())
        return world->RunState<RunEventSlot<Accessor>>().event;
    thread_local RunEventOf<Accessor> idle;
    idle.RemoveAllListeners();
    return idle;
}

}  // namespace engine
