// orvana-viewer --preview DATA AUTHOR/NAME: one lesson of a content folder, opened at once. The
// lesson checks run first; the back end serves the folder from this process (orvana-backend's
// own server on a free loopback port, its state in a temporary folder of its own), the lesson's
// owner is signed in, and the scene opens in the chosen mode with a panel of what the load left
// out. The back end runs in-process rather than as a second program so that there is nothing to
// find beside the viewer, nothing left running if the viewer is killed, and the owner signs in
// with a token the preview mints itself. Built into the preview module (app/preview_module.h).
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/preview_module.h"
#include "app/viewer_options.h"

namespace engine {
class World;
}

namespace orvana::backend {
class BackendServer;
}

namespace orvana::app {

class LessonPreview final : public PreviewSession {
public:
    LessonPreview();
    ~LessonPreview() override;  // stops the back end and removes its state
    LessonPreview(const LessonPreview&) = delete;
    LessonPreview& operator=(const LessonPreview&) = delete;

    // Starts the back end and signs the lesson's owner in; false, with `why`, when the lesson
    // cannot be previewed: content.json has errors, lists no such lesson, or its owner is no
    // user.
    bool Start(const ViewerOptions& options, std::string& why) override;
    const std::string& BackendUrl() const override { return url_; }
    // The lesson checks, with the archives of that build folder ("v1/"); every problem to
    // `out`, one a line, and their count on the panel.
    void Check(const std::string& archiveBuildFolder, std::FILE* out) override;

    // The signed-in owner, the scene entry and the mode, as the sign-in and the gallery would
    // have stored them; after the preferences are open.
    void WritePreferences() const override;
    // The panel on the viewer screens and the session's login time; before the first screen.
    void Prepare(engine::World& world) const override;

private:
    struct Lesson;

    std::unique_ptr<Lesson> lesson_;
    std::unique_ptr<backend::BackendServer> server_;
    std::thread serving_;
    std::filesystem::path state_folder_;
    std::string url_;
    std::filesystem::path data_;
    std::string scene_;
    std::string mode_;
    std::vector<std::string> notes_;
};

}  // namespace orvana::app
