// The driver's view of object handling and the viewer's menus: the object context menu as it
// opens (object, title, options shown), what the options do to objects, the ground menu's items
// pressed and the links shared; and `press LABEL` reaching a context option, the menu's close
// control or a ground menu item the way the pointer would (resting on it, then clicking).
#pragma once

#include <string>

#include "app/event_stream.h"
#include "engine/core/event.h"
#include "engine/core/world.h"

namespace orvana::app {

class ObjectDriver {
public:
    ObjectDriver(engine::World& world, EventStream& events);
    ~ObjectDriver();
    ObjectDriver(const ObjectDriver&) = delete;
    ObjectDriver& operator=(const ObjectDriver&) = delete;

    // Emits a context-menu event each time the menu shows, or shows something new.
    void Observe();

    // Presses the shown control labelled `label`; false when there is none.
    bool Press(const std::string& label);

private:
    bool PressContextControl(const std::string& label);
    bool PressMenuItem(const std::string& label);

    engine::World& world_;
    EventStream& events_;
    engine::ListenerId handled_ = 0;
    engine::ListenerId shared_ = 0;
    std::string last_menu_;
};

}  // namespace orvana::app
