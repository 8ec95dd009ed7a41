/*
 * Ties a window front end to the headless driver: Open creates it from the viewer options and
 * registers its before and after calls as the driver's frame hooks, and Finish uses it once the
 * frames are over.
 */
#include "app/desktop_window.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "engine/platform/window_front_end.h"
#include "engine/services/bluetooth_adapter.h"
#include "engine/services/services.h"
#include "engine/services/system_settings.h"
#include "src/configuration/viewer_settings.h"

namespace orvana::app {
namespace {

std::vector<std::string> Words(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

DesktopWindow::DesktopWindow(engine::World& world, const ViewerOptions& options)
    : world_(world), options_(options) {}

// Defined here, where WindowFrontEnd is a complete type, as the unique_ptr needs that to delete
// it.
DesktopWindow::~DesktopWindow() = default;

bool DesktopWindow::Open(HeadlessDriver& driver, std::string* error) {
    front_end_ = std::make_unique<engine::WindowFrontEnd>(world_);
    engine::WindowFrontEnd::Options window;
    window.width = options_.window_width;
    window.height = options_.window_height;
    window.fontFile = options_.font_file;
    window.sound = !options_.mute;
    window.keepLastFrame = !options_.screenshot_file.empty();
    if (!front_end_->Open(window, error)) {
        // Dropping the front end makes a later Finish return true without touching a window that
        // never opened.
        front_end_.reset();
        return false;
    }
    // The configured command is split at whitespace, so quotes in it do not group words.
    engine::Services::SetSettings(std::make_unique<engine::CommandSystemSettings>(
        Words(ViewerSettings::Current().bluetoothSettingsCommand)));
    engine::Services::SetBluetooth(std::make_unique<engine::SysfsBluetoothAdapter>());
    engine::WindowFrontEnd* front_end = front_end_.get();
    // The hooks hold a raw pointer, so this object must outlive the driver's last frame.
    driver.SetFrameHooks([front_end] { front_end->BeforeFrame(); },
                         [front_end] { front_end->AfterFrame(); });
    return true;
}

bool DesktopWindow::Finish(std::string* error) {
    if (front_end_ && options_.frame_stats)
        std::printf("%s\n", front_end_->FrameTimeSummary().c_str());
    if (!front_end_ || options_.screenshot_file.empty())
        return true;
    return front_end_->SaveScreenshot(options_.screenshot_file, error);
}

}  // namespace orvana::app
