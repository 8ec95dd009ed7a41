// Opens the lesson preview's module and makes its session; a module that cannot be opened is
// reported, with the loader's reason, as a preview that cannot be started.
#include "app/preview_module.h"

#include "app/viewer_modules.h"

namespace orvana::app {

std::unique_ptr<PreviewSession> LoadPreviewSession(std::string* error) {
    auto* make = reinterpret_cast<MakePreviewSession*>(
        ModuleEntry("lesson-preview", kMakePreviewSession, error));
    if (!make) {
        *error = "the preview cannot be started: " + *error;
        return nullptr;
    }
    return std::unique_ptr<PreviewSession>(make());
}

}  // namespace orvana::app
