// The driver's view of the scene's walks and panels: a `walk` event when a walk to a stand point
// ends, and the buttons a `press` that no native dialog answers may mean on a panel (the portal
// confirmation's "Yes"), which the driver's hands then press.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/event_stream.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace orvana::app {

class InteractionDriver {
public:
    InteractionDriver(engine::World& world, EventStream& events);
    ~InteractionDriver();
    InteractionDriver(const InteractionDriver&) = delete;
    InteractionDriver& operator=(const InteractionDriver&) = delete;

    // The active buttons labelled `label` on a panel.
    std::vector<engine::GameObject*> PanelButtons(const std::string& label);

private:
    // "interaction:ID" of a placed interaction's object, or its name.
    std::string Target(engine::GameObject& object) const;

    engine::World& world_;
    EventStream& events_;
    engine::ListenerId placed_ = 0;
    engine::ListenerId walk_ = 0;
    std::map<const engine::GameObject*, std::pair<engine::Handle<engine::GameObject>, int>> ids_;
};

}  // namespace orvana::app
