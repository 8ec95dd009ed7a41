// The driver's view of object handling and the viewer's menus: the object context menu as it
// opens (object, title, options shown), what the options do to objects, the ground menu's items
// pressed and the links shared; and the controls `press LABEL` may mean (a context option, the
// menu's close control, a ground menu item), which the driver's hands then press.
#pragma once

#include <string>
#include <vector>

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

    // The active controls captioned `label`: the context menu's options and close control,
    // the ground menu's items.
    std::vector<engine::GameObject*> Controls(const std::string& label);
    // Reports a press of a ground menu item (the `menu` event) before the hands press it.
    void WillPress(engine::GameObject& control, const std::string& label);

private:
    engine::World& world_;
    EventStream& events_;
    engine::ListenerId handled_ = 0;
    engine::ListenerId shared_ = 0;
    std::string last_menu_;
};

}  // namespace orvana::app
