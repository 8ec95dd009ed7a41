// The frame around the world's step: SDL events in before it; the draw list, the stereo head
// pose and the swap after it, with a rolling record of frame times.
#include "engine/platform/window_front_end.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/render/camera.h"
#include "engine/services/services.h"
#include "engine/services/vr_device.h"
#include "engine/storage/file_io.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

// Used when the options name no font.
const char* WindowFrontEnd::DefaultFontFile() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// The mapping writes straight into the world's input, so the world has to outlive this object.
// Once Open has succeeded, each frame is BeforeFrame, the world's step, then AfterFrame.
WindowFrontEnd::WindowFrontEnd(World& world) : world_(world), mapping_(world.GetInput()) {}

WindowFrontEnd::~WindowFrontEnd() {
    // Goes first, as it was built on the mixer and on SDL's audio, which SDL_Quit shuts down.
    output_.reset();
    if (context_) {
        renderer_.reset();  // its GL objects go while the context is current
        SDL_GL_DeleteContext(context_);
    }
    if (window_)
        SDL_DestroyWindow(window_);
    // Both are null if Open failed before it had a window; it has then already quit SDL where that
    // was needed.
    if (window_ || context_)
        SDL_Quit();
}

// Display, window, context and renderer are required, and failing at one returns false. A missing
// font or sound device does not stop the run. What was created before a late failure is left to
// the destructor.
bool WindowFrontEnd::Open(const Options& options, std::string* error) {
    // Stored first because SetZoom reads the interface scale from it.
    options_ = options;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        if (error)
            *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        if (error)
            *error = std::string("cannot open a window: ") + SDL_GetError();
        // With no window the destructor will not quit SDL, so it is done here.
        SDL_Quit();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        if (error)
            *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    // Starting values for the size outside full screen; SetFullScreen and resize events replace
    // them with the real one.
    windowed_width_ = options.width;
    windowed_height_ = options.height;
    SetZoom(options.zoom);
    if (options.fullScreen)
        SetFullScreen(true);
    SDL_GL_SetSwapInterval(0);  // the world paces its own frames
    renderer_ = std::make_unique<GlRenderer>(atlas_);
    // Needs a current GL context, which SDL_GL_CreateContext has just made.
    if (!renderer_->Initialize(error))
        return false;
    std::string font_error;
    const std::string font = options.fontFile.empty() ? DefaultFontFile() : options.fontFile;
    // Without a font the atlas still holds its white texel and disc, so shapes can be drawn, while
    // each glyph comes back empty.
    if (!atlas_.Load(font, &font_error))
        Log::Warning("texts are not drawn: " + font_error);
    int w = 0, h = 0;
    // Asks for the size actually obtained, which full screen may have made different from the
    // options.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    mapping_.SetWindowSize(w, h);
    // Audio is started apart from the other subsystems, so that a machine without sound still gets
    // its window.
    if (options.sound && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        output_ = std::make_unique<AudioOutput>(mixer_);
        // A null output_ means no sound; AfterFrame goes on feeding the mixer either way.
        if (!output_->Open())
            output_.reset();
    }
    return true;
}

void WindowFrontEnd::OpenController(int index) {
    // The index is SDL's device index from the added event. Joysticks without a game controller
    // mapping are passed over.
    if (!SDL_IsGameController(index))
        return;
    // SDL sends button and sensor events only for controllers that have been opened.
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (!controller)
        return;
    const bool gyro = SDL_GameControllerHasSensor(controller, SDL_SENSOR_GYRO) == SDL_TRUE;
    const bool accel = SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL) == SDL_TRUE;
    // SDL leaves controller sensors off until asked, and InputMapping turns the head from these
    // readings.
    if (gyro)
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_GYRO, SDL_TRUE);
    Input& input = world_.GetInput();
    // Support is only ever added: a second controller without a gyroscope does not take away what
    // the first one brought.
    input.SetSensorSupport(gyro || input.SupportsGyroscope(),
                           accel || input.SupportsAccelerometer(), input.SupportsCompass());
    Log::Info(std::string("game controller connected: ") + SDL_GameControllerName(controller));
}

void WindowFrontEnd::SetFullScreen(bool on) {
    if (!window_ || on == full_screen_)
        return;
    // Read before the switch, since afterwards the window has the size of the desktop.
    if (on)
        SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
    // The desktop mode keeps the screen's resolution. The flag follows only a successful switch,
    // so after a failure the next F11 tries the same change again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        full_screen_ = on;
    else
        Log::Warning(std::string("full screen: ") + SDL_GetError());
}

void WindowFrontEnd::SetZoom(float zoom) {
    // Whole steps, so that going up and down comes back to the same sizes.
    zoom_ = std::clamp(std::round(zoom / kZoomStep) * kZoomStep, kMinZoom, kMaxZoom);
    // NaN passes through the clamp and infinity would end at a limit; both become 1 instead.
    if (!std::isfinite(zoom))
        zoom_ = 1;
    // The zoom multiplies the configured scale: 1.5 at a zoom of 2 gives 3.
    SetInterfaceScale(options_.interfaceScale * zoom_);
}

// True means the key is used up and reaches neither the dialog nor the world's input. Other Ctrl
// combinations return false and go on to them.
bool WindowFrontEnd::HandleWindowKey(const SDL_Keysym& key) {
    if (key.sym == SDLK_F11) {
        SetFullScreen(!full_screen_);
        return true;
    }
    if (!(key.mod & KMOD_CTRL))
        return false;
    switch (key.sym) {
        case SDLK_PLUS:
        case SDLK_EQUALS:  // the plus key without Shift
        case SDLK_KP_PLUS:
            // SetZoom clamps, so further presses at the largest zoom change nothing.
            SetZoom(zoom_ + kZoomStep);
            return true;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            SetZoom(zoom_ - kZoomStep);
            return true;
        case SDLK_0:
        case SDLK_KP_0:
            SetZoom(1);
            return true;
        default:
            return false;
    }
}

// Does nothing when no dialog is open, the index is out of range, or the dialog service is not the
// headless one, the only kind pressed from here.
void WindowFrontEnd::PressDialogButton(int index) {
    const Dialog* dialog = Services::Dialog().Current();
    auto* service = dynamic_cast<HeadlessDialogService*>(&Services::Dialog());
    if (!dialog || !service || index < 0 || index >= static_cast<int>(dialog->buttons.size()))
        return;
    // A copy, because the press may close the dialog that owns the text.
    const std::string caption = dialog->buttons[static_cast<std::size_t>(index)];
    service->Press(caption);
}

// True keeps the event from the world's input. BeforeFrame calls this for each event that was not
// a window key.
bool WindowFrontEnd::HandleDialogEvent(const SDL_Event& event) {
    const Dialog* dialog = Services::Dialog().Current();
    // A different dialog, or none, starts over with the first button framed and no press pending,
    // so a press begun on one dialog cannot finish on the next.
    if (dialog != dialog_seen_) {
        dialog_seen_ = dialog;
        dialog_focus_ = 0;
        dialog_pressed_ = -1;
    }
    if (!dialog || dialog->buttons.empty())
        return false;
    const int count = static_cast<int>(dialog->buttons.size());
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // In stereo each eye shows the dialog; a press is tested against the left eye's.
    const int view_width = VrDevice::Stereo() ? w / 2 : w;
    // Laid out afresh for each event, with the same view size AfterFrame draws it at, so the
    // buttons tested are where they are seen. In stereo a width of 1920 gives 960.
    const DialogLayout layout =
        LayOutDialog(*dialog, static_cast<float>(view_width), static_cast<float>(h));
    // SDL counts y from the top and the layout from the bottom.
    auto button_at = [&](float x, float y) {
        return layout.ButtonAt({x, static_cast<float>(h) - y});
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Other mouse buttons do nothing, but are still kept from the world behind the dialog.
            if (event.button.button != SDL_BUTTON_LEFT)
                return true;
            dialog_pressed_ =
                button_at(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            return true;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT || dialog_pressed_ < 0)
                return false;  // a press that began before the dialog ends where it began
            const int under =
                button_at(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            // Sliding off the button before letting go cancels the press.
            if (under == dialog_pressed_)
                PressDialogButton(under);
            dialog_pressed_ = -1;
            return true;
        }
        case SDL_FINGERDOWN:
            return true;  // the touch's own mouse events press the buttons
        case SDL_KEYDOWN:
        case SDL_CONTROLLERBUTTONDOWN: {
            // Keys and controller buttons alike: move the frame, press the framed button, or
            // take the second choice of a question ("No"); a one-button dialog cannot be
            // dismissed.
            enum class Act { None, Next, Previous, Cycle, Press, Refuse } act = Act::None;
            if (event.type == SDL_KEYDOWN) {
                const SDL_Keycode key = event.key.keysym.sym;
                act = key == SDLK_TAB     ? Act::Cycle
                      : key == SDLK_RIGHT ? Act::Next
                      : key == SDLK_LEFT  ? Act::Previous
                      : key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE ? Act::Press
                      : key == SDLK_ESCAPE ? Act::Refuse
                                           : Act::None;
            } else {
                const auto button = event.cbutton.button;
                act = button == SDL_CONTROLLER_BUTTON_A   ? Act::Press
                      : button == SDL_CONTROLLER_BUTTON_B ? Act::Refuse
                      : button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ||
                              button == SDL_CONTROLLER_BUTTON_DPAD_DOWN
                          ? Act::Next
                      : button == SDL_CONTROLLER_BUTTON_DPAD_LEFT ||
                              button == SDL_CONTROLLER_BUTTON_DPAD_UP
                          ? Act::Previous
                          : Act::None;
            }
            const bool back = event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_SHIFT);
            // Tab wraps around while the arrows stop at the ends. Going back adds count - 1 so the
            // remainder is never negative: with 3 buttons, from 0 it is (0 + 2) % 3 = 2.
            if (act == Act::Cycle)
                dialog_focus_ = (dialog_focus_ + (back ? count - 1 : 1)) % count;
            else if (act == Act::Next)
                dialog_focus_ = std::min(count - 1, dialog_focus_ + 1);
            else if (act == Act::Previous)
                dialog_focus_ = std::max(0, dialog_focus_ - 1);
            else if (act == Act::Press)
                PressDialogButton(dialog_focus_);
            else if (act == Act::Refuse && count > 1)
                PressDialogButton(count - 1);
            // Keys with no meaning here are swallowed too, so typing does not reach the world
            // behind the dialog.
            return true;
        }
        // Finger and controller releases pass through, so whatever was held when the dialog opened
        // is still let go in the mapping.
        default:
            return false;
    }
}

void WindowFrontEnd::BeforeFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // SDL also sends this event for controllers connected at the start, so no separate search
        // is needed.
        if (event.type == SDL_CONTROLLERDEVICEADDED)
            OpenController(event.cdevice.which);
        // Tested before the dialog, so zoom and full screen also work while one is open.
        if (event.type == SDL_KEYDOWN && HandleWindowKey(event.key.keysym))
            continue;
        if (HandleDialogEvent(event))
            continue;
        // Full-screen sizes are left out, so the remembered size stays that of the window.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
            !full_screen_) {
            SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
        }
        if (mapping_.Handle(event) && !world_.QuitRequested())
            world_.Quit();
    }
    // Switched once the queue is empty and only on a change, so a right button pressed and let go
    // within one batch of events leaves the mode alone.
    if (mapping_.LookCaptured() != relative_mouse_) {
        relative_mouse_ = mapping_.LookCaptured();
        SDL_SetRelativeMouseMode(relative_mouse_ ? SDL_TRUE : SDL_FALSE);
    }
    // Follows the whole queue, so the touch list holds all movement up to this frame.
    mapping_.BeginFrame();
    // Taken last, so event handling does not count towards the step.
    step_start_ = std::chrono::steady_clock::now();
}

void WindowFrontEnd::AfterFrame() {
    times_.stepSeconds = Seconds(std::chrono::steady_clock::now() - step_start_);
    // Comes before the early returns, so a delayed release still happens in frames that are not
    // drawn.
    mapping_.EndFrame();
    if (!window_ || !renderer_)
        return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // With no area to draw on, the frame is skipped and leaves no entry in the time record.
    if (width <= 0 || height <= 0)
        return;
    const bool stereo = VrDevice::Stereo();
    if (stereo) {
        // The headset kit's head tracking: eye cameras take the head's pose before drawing.
        const Quaternion head = math::Euler({mapping_.Pitch(), mapping_.Yaw(), 0});
        // The world has already stepped, so this replaces any local rotation the step gave these
        // cameras.
        for (Camera* camera : world_.FindObjectsOfType<Camera>()) {
            if (camera->stereoTargetEye != Camera::StereoTargetEye::None)
                camera->GetTransform().SetLocalRotation(head);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    // The list is built for one eye, half the width in stereo, while DrawStereo gets the full
    // width.
    collector_.Collect(world_, stereo ? width / 2 : width, height, frame_);
    if (const Dialog* dialog = Services::Dialog().Current())
        collector_.CollectDialog(*dialog, dialog_focus_, stereo ? width / 2 : width, height,
                                 frame_);
    // Runs before the second time stamp, so gathering sound counts as collecting time.
    mixer_.Collect(world_);
    const auto collected = std::chrono::steady_clock::now();
    if (stereo)
        renderer_->DrawStereo(frame_, width, height, options_.stereo);
    else
        renderer_->DrawFlat(frame_, width, height);
    // Read before the swap, after which the back buffer's contents are undefined.
    if (options_.keepLastFrame)
        last_frame_ = renderer_->ReadPixels(width, height);
    SDL_GL_SwapWindow(window_);
    times_.collectSeconds = Seconds(collected - start);
    // Includes reading back the pixels and the swap, not just the draw calls.
    times_.drawSeconds = Seconds(std::chrono::steady_clock::now() - collected);
    // Grows until it holds kTimedFrames entries; after that the remainder walks through the slots
    // in turn and overwrites them.
    if (history_.size() < kTimedFrames)
        history_.push_back(times_);
    else
        history_[frames_timed_ % kTimedFrames] = times_;
    ++frames_timed_;
}

std::string WindowFrontEnd::FrameTimeSummary() const {
    FrameTimes sum;
    for (const FrameTimes& t : history_) {
        sum.stepSeconds += t.stepSeconds;
        sum.collectSeconds += t.collectSeconds;
        sum.drawSeconds += t.drawSeconds;
    }
    // An empty record divides by 1 instead of 0. For one frame of 2 ms step, 1 ms collecting and 5
    // ms drawing, the line gives an engine share of 3.000 and a frame of 8.000.
    const double n = history_.empty() ? 1.0 : static_cast<double>(history_.size());
    char line[256];
    std::snprintf(line, sizeof line,
                  "frame times over the last %zu frames (ms): world %.3f, draw list %.3f, "
                  "engine share %.3f, GL %.3f, frame %.3f",
                  history_.size(), sum.stepSeconds / n * 1e3, sum.collectSeconds / n * 1e3,
                  (sum.stepSeconds + sum.collectSeconds) / n * 1e3, sum.drawSeconds / n * 1e3,
                  (sum.stepSeconds + sum.collectSeconds + sum.drawSeconds) / n * 1e3);
    return line;
}

bool WindowFrontEnd::SaveScreenshot(const std::string& file, std::string* error) const {
    // Also the result when keepLastFrame is off, since AfterFrame then stores no pixels.
    if (last_frame_.rgba.empty()) {
        if (error)
            *error = "no frame was drawn";
        return false;
    }
    auto png = ImageCodec::EncodePng(last_frame_, error);
    if (!png)
        return false;
    // An empty string means the file was written; otherwise it holds the reason.
    const std::string failure = WriteFileAtomically(file, *png);
    if (!failure.empty() && error)
        *error = failure;
    return failure.empty();
}

}  // namespace engine
