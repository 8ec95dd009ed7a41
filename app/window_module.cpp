#include "app/window_module.h"

#include <dlfcn.h>

#include <system_error>

namespace orvana::app {

std::filesystem::path WindowModuleFile() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / ORVANA_MODULES_FROM_PROGRAM / "desktop-window.so")
        .lexically_normal();
}

std::unique_ptr<ViewerWindow> LoadViewerWindow(engine::World& world, const ViewerOptions& options,
                                               std::string* error) {
    // Every symbol is bound now, so that a module that does not fit the program fails here, with
    // the loader's reason, rather than in the middle of a frame.
    static void* const module = dlopen(WindowModuleFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    static const std::string why = module ? std::string() : std::string(dlerror());
    if (!module) {
        *error = "the window cannot be opened: " + why;
        return nullptr;
    }
    auto* make = reinterpret_cast<MakeViewerWindow*>(dlsym(module, kMakeViewerWindow));
    if (!make) {
        *error = "the window cannot be opened: " + WindowModuleFile().string() + " lacks " +
                 kMakeViewerWindow;
        return nullptr;
    }
    return std::unique_ptr<ViewerWindow>(make(world, options));
}

}  // namespace orvana::app
