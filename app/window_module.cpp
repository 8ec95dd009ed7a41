// Opens the desktop window's module and makes the window; a module that cannot be opened is
// reported, with the loader's reason, as a window that cannot be opened.
#include "app/window_module.h"

#include "app/viewer_modules.h"

namespace orvana::app {

std::unique_ptr<ViewerWindow> LoadViewerWindow(engine::World& world, const ViewerOptions& options,
                                               std::string* error) {
    auto* make = reinterpret_cast<MakeViewerWindow*>(
        ModuleEntry("desktop-window", kMakeViewerWindow, error));
    if (!make) {
        *error = "the window cannot be opened: " + *error;
        return nullptr;
    }
    return std::unique_ptr<ViewerWindow>(make(world, options));
}

}  // namespace orvana::app
