// The desktop front end: an SDL window with an OpenGL 3.3 core context that shows the world after
// each frame (flat, or side-by-side stereo while VR rendering is on), plays its sound, and feeds
// mouse, keyboard, touch and game controller input into it before each frame. It reads the world
// and never keeps scene state of its own. It shows the native dialog over the view and takes its
// presses, goes full screen (F11) and zooms the interface (Ctrl with plus, minus or 0).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio_output.h"
#include "engine/platform/frame_collector.h"
#include "engine/platform/gl_renderer.h"
#include "engine/platform/glyph_atlas.h"
#include "engine/platform/input_mapping.h"

struct SDL_Window;
struct SDL_Keysym;

namespace engine {

class World;

class WindowFrontEnd {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        std::string title = "Orvana Lab";
        std::string fontFile;  // empty: the default font
        bool sound = true;
        bool keepLastFrame = false;  // read back every frame for SaveScreenshot
        StereoSettings stereo;
        bool fullScreen = false;   // F11 toggles it
        float interfaceScale = 1;  // the setting's scale of texts and controls
        float zoom = 1;            // times the window's zoom (Ctrl+plus, Ctrl+minus, Ctrl+0)
    };
    static constexpr float kMinZoom = 0.5f, kMaxZoom = 2.0f, kZoomStep = 0.1f;

    // Time spent per frame, for the frame meter and the benchmarks.
    struct FrameTimes {
        double stepSeconds = 0;     // the world's frame
        double collectSeconds = 0;  // reading the world into the draw list and the mixer
        double drawSeconds = 0;     // GL calls and the buffer swap
    };
    static constexpr std::size_t kTimedFrames = 300;

    static const char* DefaultFontFile();

    explicit WindowFrontEnd(World& world);
    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Opens the window and its context; false with `error` when there is no display or no GL 3.3.
    bool Open(const Options& options, std::string* error);

    // Before a frame: window, input and controller events. Closing the window quits the world.
    void BeforeFrame();
    // After a frame: draws what the world holds, presents it, hands the sound to the mixer.
    void AfterFrame();
    // The last presented frame as a PNG file; false with `error` on failure.
    bool SaveScreenshot(const std::string& file, std::string* error) const;
    // From the next frame on, every presented frame is kept for SaveScreenshot.
    void KeepLastFrame() { options_.keepLastFrame = true; }

    // The last presented frame (kept only with keepLastFrame).
    const Texture& LastFrame() const { return last_frame_; }
    const FrameTimes& LastFrameTimes() const { return times_; }
    // Mean times over the last kTimedFrames frames, in milliseconds, as one line.
    std::string FrameTimeSummary() const;
    InputMapping& Mapping() { return mapping_; }

    // What the window remembers between runs: its size when not full screen, whether it is full
    // screen, and its zoom.
    int WindowedWidth() const { return windowed_width_; }
    int WindowedHeight() const { return windowed_height_; }
    bool FullScreen() const { return full_screen_; }
    float Zoom() const { return zoom_; }
    // The window's own keys: F11 (full screen) and Ctrl with plus, minus or 0 (zoom). True when
    // the key was one of them, which the engine's input then does not see.
    bool HandleWindowKey(const SDL_Keysym& key);
    void SetFullScreen(bool on);
    void SetZoom(float zoom);

private:
    void OpenController(int index);
    // While a native dialog is open the window holds presses for it: true when the event was its.
    bool HandleDialogEvent(const SDL_Event& event);
    void PressDialogButton(int index);

    World& world_;
    Options options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlyphAtlas atlas_;
    FrameCollector collector_{atlas_};
    std::unique_ptr<GlRenderer> renderer_;
    AudioMixer mixer_;
    std::unique_ptr<AudioOutput> output_;
    InputMapping mapping_;
    FrameDrawList frame_;
    Texture last_frame_;
    FrameTimes times_;
    std::vector<FrameTimes> history_;  // a ring of the last kTimedFrames
    std::size_t frames_timed_ = 0;
    std::chrono::steady_clock::time_point step_start_{};
    bool relative_mouse_ = false;
    int windowed_width_ = 0, windowed_height_ = 0;
    bool full_screen_ = false;
    float zoom_ = 1;
    // The open dialog's focused button, and the button a click or touch went down on (-1: none).
    int dialog_focus_ = 0;
    int dialog_pressed_ = -1;
    const Dialog* dialog_seen_ = nullptr;
};

}  // namespace engine
