// The viewer's desktop window: opens the front end around the driver's frames, installs the
// desktop's settings opener, and writes the last frame when asked.
#pragma once

#include <memory>
#include <string>

#include "app/headless_driver.h"
#include "app/viewer_options.h"
#include "engine/core/world.h"

namespace engine {
class WindowFrontEnd;
}

namespace orvana::app {

class DesktopWindow {
public:
    DesktopWindow(engine::World& world, const ViewerOptions& options);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens the window and hooks it to the driver's frames; false with `error` when it cannot.
    bool Open(HeadlessDriver& driver, std::string* error);
    // At the end of the run: the screenshot when one was asked for (false when it failed).
    bool Finish(std::string* error);

private:
    engine::World& world_;
    const ViewerOptions& options_;
    std::unique_ptr<engine::WindowFrontEnd> front_end_;
};

}  // namespace orvana::app
