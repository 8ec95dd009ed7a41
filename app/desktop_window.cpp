// The remembered window state is read under a size cap and only sizes and zooms the window
// accepts are taken back; --window-size wins over it.
#include "app/desktop_window.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/platform/window_front_end.h"
#include "engine/services/bluetooth_adapter.h"
#include "engine/services/services.h"
#include "engine/services/system_settings.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"
#include "src/app_shell/orvana_quit.h"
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

constexpr std::size_t kMaxStateBytes = 4096;

// A mouse event into SDL's queue, where the window's next poll takes it as the desktop's own:
// a move to (x, y) in window pixels, or the left button going down or up where the last move
// left the mouse.
void PushMouseEvent(const std::string& what, float x, float y, SDL_Point& mouse) {
    SDL_Event event{};
    if (what == "mouse-move") {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<int>(x);
        event.motion.y = static_cast<int>(y);
        event.motion.xrel = event.motion.x - mouse.x;
        event.motion.yrel = event.motion.y - mouse.y;
        mouse = {event.motion.x, event.motion.y};
    } else {
        const bool down = what == "mouse-down";
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = mouse.x;
        event.button.y = mouse.y;
    }
    SDL_PushEvent(&event);
}

}  // namespace

std::filesystem::path WindowState::File() {
    return engine::DataDirectory::StateRoot() / "window.json";
}

WindowState WindowState::Load() {
    const auto text = engine::ReadWholeFile(File(), kMaxStateBytes);
    WindowState state = text ? TryCreateFromJSON(*text).value_or(WindowState{}) : WindowState{};
    // Only sizes the window accepts, and a zoom it has.
    if (state.width < 16 || state.height < 16 || state.width > 8192 || state.height > 8192)
        state.width = state.height = 0;
    if (!std::isfinite(state.zoom) || state.zoom < engine::WindowFrontEnd::kMinZoom ||
        state.zoom > engine::WindowFrontEnd::kMaxZoom)
        state.zoom = 1;
    return state;
}

bool WindowState::Save(std::string* error) const {
    std::error_code ignored;  // a folder that cannot be made fails the write below
    std::filesystem::create_directories(File().parent_path(), ignored);
    const std::string failure = engine::WriteFileAtomically(File(), CreateToJSON() + "\n");
    if (!failure.empty() && error)
        *error = failure;
    return failure.empty();
}

DesktopWindow::DesktopWindow(engine::World& world, const ViewerOptions& options)
    : world_(world), options_(options) {}

// Defined here, where WindowFrontEnd is a complete type, as the unique_ptr needs that to delete
// it.
DesktopWindow::~DesktopWindow() = default;

bool DesktopWindow::Open(HeadlessDriver& driver, std::string* error) {
    front_end_ = std::make_unique<engine::WindowFrontEnd>(world_);
    engine::WindowFrontEnd::Options window;
    // --window-size wins over the remembered size.
    const WindowState remembered = WindowState::Load();
    const bool use_remembered = !options_.window_size_given && remembered.width > 0;
    window.width = use_remembered ? remembered.width : options_.window_width;
    window.height = use_remembered ? remembered.height : options_.window_height;
    window.fullScreen = remembered.fullScreen;
    window.zoom = static_cast<float>(remembered.zoom);
    window.interfaceScale = static_cast<float>(ViewerSettings::Current().interfaceScale);
    window.fontFile = options_.font_file;
    window.sound = !options_.mute;
    window.keepLastFrame = !options_.screenshot_file.empty();
    if (!front_end_->Open(window, error)) {
        front_end_.reset();
        return false;
    }
    engine::Services::SetSettings(std::make_unique<engine::CommandSystemSettings>(
        Words(ViewerSettings::Current().bluetoothSettingsCommand)));
    engine::Services::SetBluetooth(std::make_unique<engine::SysfsBluetoothAdapter>());
    // On a desktop the back key can be pressed by mistake: in a lesson it asks first.
    OrvanaQuit::AskBeforeQuittingLessons(world_, true);
    engine::WindowFrontEnd* front_end = front_end_.get();
    driver.SetFrameHooks([front_end] { front_end->BeforeFrame(); },
                         [front_end] { front_end->AfterFrame(); });
    driver.SetWindowEvents(
        [mouse = SDL_Point{0, 0}](const std::string& what, float x, float y) mutable {
            PushMouseEvent(what, x, y, mouse);
        });
    driver.SetScreenshots({[front_end] { front_end->KeepLastFrame(); },
                           [front_end](const std::string& file, std::string* why) {
                               return front_end->SaveScreenshot(file, why);
                           }});
    return true;
}

bool DesktopWindow::Finish(std::string* error) {
    if (front_end_) {
        WindowState state;
        state.width = front_end_->WindowedWidth();
        state.height = front_end_->WindowedHeight();
        state.fullScreen = front_end_->FullScreen();
        state.zoom = front_end_->Zoom();
        if (std::string why; !state.Save(&why))
            std::fprintf(stderr, "orvana-viewer: the window's size is not remembered: %s\n",
                         why.c_str());
    }
    if (front_end_ && options_.frame_stats)
        std::printf("%s\n", front_end_->FrameTimeSummary().c_str());
    if (!front_end_ || options_.screenshot_file.empty())
        return true;
    return front_end_->SaveScreenshot(options_.screenshot_file, error);
}

}  // namespace orvana::app

// The window module's entry point (app/window_module.h).
extern "C" [[gnu::visibility("default")]] orvana::app::ViewerWindow* OrvanaMakeViewerWindow(
    engine::World& world, const orvana::app::ViewerOptions& options) {
    return new orvana::app::DesktopWindow(world, options);
}
