// The lesson preview (orvana-viewer --preview, app/preview.h), a module the program opens only
// for a preview (app/viewer_modules.h): the back end it runs in-process, with its HTTP server
// and libraries, is never mapped by any other run. The program knows it through this interface.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/viewer_options.h"

namespace engine {
class World;
}

namespace orvana::app {

class PreviewSession {
public:
    virtual ~PreviewSession() = default;  // stops the back end and removes its state
    // Starts the back end and signs the lesson's owner in; false, with `why`, when the lesson
    // cannot be previewed.
    virtual bool Start(const ViewerOptions& options, std::string& why) = 0;
    virtual const std::string& BackendUrl() const = 0;
    // The lesson checks, with the archives of that build folder; every problem to `out`.
    virtual void Check(const std::string& archiveBuildFolder, std::FILE* out) = 0;
    // The signed-in owner, the scene entry and the mode; after the preferences are open.
    virtual void WritePreferences() const = 0;
    // The panel on the viewer screens and the session's login time; before the first screen.
    virtual void Prepare(engine::World& world) const = 0;
};

// The module's one entry point, by this name: a new, not yet started preview.
using MakePreviewSession = PreviewSession*();
inline constexpr const char* kMakePreviewSession = "OrvanaMakePreviewSession";

// Opens the module and makes its preview; null with `error` when it cannot be loaded.
std::unique_ptr<PreviewSession> LoadPreviewSession(std::string* error);

}  // namespace orvana::app
