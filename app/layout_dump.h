// The driver's `layout FILE`: the layout check over the shown UI in every view the screen is seen
// in (the window at 1280 x 720 and 1920 x 1080, or one eye of each in the headset view), written
// to FILE as JSON for a person to read, and its faults as a list for the event stream. Texts and
// faults are redacted like every other output of the driver.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace orvana::app {

struct LayoutDump {
    nlohmann::ordered_json json;
    std::vector<std::string> problems;
};

LayoutDump DumpLayout(const engine::World& world, bool stereo);

}  // namespace orvana::app
