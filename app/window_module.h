// The desktop window, a module the program opens only for a run that shows a window
// (app/viewer_modules.h): SDL2, OpenGL through libepoxy, FreeType and what they bring in are
// never mapped by a headless run. The program knows the window through this interface alone; the
// module's DesktopWindow is the one kind.
#pragma once

#include <memory>
#include <string>

#include "app/headless_driver.h"
#include "app/viewer_options.h"
#include "engine/core/world.h"

namespace orvana::app {

class ViewerWindow {
public:
    virtual ~ViewerWindow() = default;
    // Opens the window and hooks it to the driver's frames; false with `error` when it cannot.
    virtual bool Open(HeadlessDriver& driver, std::string* error) = 0;
    // At the end of the run: remembers the window, then the screenshot when one was asked for
    // (false when it failed).
    virtual bool Finish(std::string* error) = 0;
};

// The module's one entry point, by this name: a new window for the world and options.
using MakeViewerWindow = ViewerWindow*(engine::World& world, const ViewerOptions& options);
inline constexpr const char* kMakeViewerWindow = "OrvanaMakeViewerWindow";

// Opens the module (once; it stays loaded) and makes its window; null with `error` when the
// module or one of its libraries cannot be loaded.
std::unique_ptr<ViewerWindow> LoadViewerWindow(engine::World& world, const ViewerOptions& options,
                                               std::string* error);

}  // namespace orvana::app
