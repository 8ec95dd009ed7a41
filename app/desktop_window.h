// The viewer's desktop window: opens the front end around the driver's frames, installs the
// desktop's settings opener, writes the last frame when asked, and remembers the window (its
// size, full screen, zoom) between runs in window.json of the state folder. Built into the window
// module (app/window_module.h), which the program opens for a run with a window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/headless_driver.h"
#include "app/viewer_options.h"
#include "app/window_module.h"
#include "engine/core/world.h"
#include "src/records/json_serializable.h"

namespace engine {
class WindowFrontEnd;
}

namespace orvana::app {

// What the window remembers; a missing or unusable value is not taken (the defaults stay).
struct WindowState : JSONSerializeable<WindowState> {
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    double zoom = 1;

    static constexpr auto Fields() {
        return std::make_tuple(
            Field("width", &WindowState::width), Field("height", &WindowState::height),
            Field("fullScreen", &WindowState::fullScreen), Field("zoom", &WindowState::zoom));
    }
    // The state folder's window.json.
    static std::filesystem::path File();
    // The remembered state, or the defaults when the file is missing, too large or not JSON.
    static WindowState Load();
    // Writes the file (its folder is made); false with `error` when it cannot.
    bool Save(std::string* error) const;
};

class DesktopWindow final : public ViewerWindow {
public:
    DesktopWindow(engine::World& world, const ViewerOptions& options);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool Open(HeadlessDriver& driver, std::string* error) override;
    bool Finish(std::string* error) override;

private:
    engine::World& world_;
    const ViewerOptions& options_;
    std::unique_ptr<engine::WindowFrontEnd> front_end_;
};

}  // namespace orvana::app
