// The window's own controls under a private Xvfb: the zoom keys and F11, and the native dialog
// drawn over the view, whose buttons take clicks and keys that the engine then does not see.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/window_front_end.h"
#include "engine/services/services.h"
#include "engine/services/vr_device.h"
#include "engine/ui/ui_layout.h"
#include "tests/platform/virtual_display.h"

namespace engine {
namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 360;

SDL_Keysym WindowKeysym(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym key{};
    key.sym = sym;
    key.mod = mod;
    return key;
}

class WindowKeysTest : public testsupport::DisplaySuite {
protected:
    void SetUp() override {
        if (!display_->Available())
            GTEST_SKIP() << "no display for the window: " << display_->Why();
        VrDevice::Reset();
        front_end_ = std::make_unique<WindowFrontEnd>(world_);
        WindowFrontEnd::Options options;
        options.width = kWindowWidth;
        options.height = kWindowHeight;
        options.sound = false;
        options.keepLastFrame = true;
        options.interfaceScale = 1.25f;
        std::string error;
        ASSERT_TRUE(front_end_->Open(options, &error)) << error;
    }
    void TearDown() override {
        front_end_.reset();
        Services::SetDialog(nullptr);
        SetInterfaceScale(1);
    }

    // One frame of the window: its events, the world's step, the drawing.
    void Frame() {
        front_end_->BeforeFrame();
        world_.Step();
        front_end_->AfterFrame();
    }
    void Click(float x, float y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(x);
            event.button.y = static_cast<int>(y);
            SDL_PushEvent(&event);
        }
    }
    void PressKey(SDL_Keycode sym) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym = WindowKeysym(sym);
        SDL_PushEvent(&event);
    }
    // Shows a dialog whose presses are recorded.
    void Show(std::vector<std::string> buttons) {
        Services::Dialog().Show("Leave the lesson?", std::move(buttons),
                                [this](int index) { pressed_.push_back(index); });
    }

    World world_{1.0 / 60.0};
    std::unique_ptr<WindowFrontEnd> front_end_;
    std::vector<int> pressed_;
};

TEST_F(WindowKeysTest, ZoomKeysStepTheInterfaceScaleWithinItsRangeAndF11TogglesFullScreen) {
    EXPECT_FLOAT_EQ(InterfaceScale(), 1.25f) << "the setting's scale";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(front_end_->HandleWindowKey(WindowKeysym(SDLK_EQUALS, KMOD_LCTRL)));
    EXPECT_TRUE(front_end_->HandleWindowKey(WindowKeysym(SDLK_KP_MINUS, KMOD_RCTRL)));
    EXPECT_FLOAT_EQ(front_end_->Zoom(), 1.2f);
    EXPECT_FLOAT_EQ(InterfaceScale(), 1.25f * 1.2f);
    for (int i = 0; i < 30; ++i)
        front_end_->HandleWindowKey(WindowKeysym(SDLK_PLUS, KMOD_LCTRL));
    EXPECT_FLOAT_EQ(front_end_->Zoom(), WindowFrontEnd::kMaxZoom);
    EXPECT_TRUE(front_end_->HandleWindowKey(WindowKeysym(SDLK_0, KMOD_LCTRL)));
    EXPECT_FLOAT_EQ(front_end_->Zoom(), 1);
    EXPECT_FALSE(front_end_->HandleWindowKey(WindowKeysym(SDLK_EQUALS)))
        << "without Ctrl the key is the engine's";
    EXPECT_FALSE(front_end_->HandleWindowKey(WindowKeysym(SDLK_F5)));

    EXPECT_TRUE(front_end_->HandleWindowKey(WindowKeysym(SDLK_F11)));
    EXPECT_TRUE(front_end_->FullScreen());
    Frame();
    EXPECT_EQ(front_end_->WindowedWidth(), kWindowWidth) << "the windowed size is remembered";
    EXPECT_EQ(front_end_->LastFrame().width, 1280) << "the display's whole width";
    front_end_->HandleWindowKey(WindowKeysym(SDLK_F11));
    EXPECT_FALSE(front_end_->FullScreen());
}

TEST_F(WindowKeysTest, TheDialogIsDrawnOverTheViewAndItsButtonsTakeClicksAndKeys) {
    Show({"Yes", "No"});
    Frame();
    const Texture& frame = front_end_->LastFrame();
    const DialogLayout layout =
        LayOutDialog(*Services::Dialog().Current(), kWindowWidth, kWindowHeight);
    auto pixel = [&](float x, float y_up) {
        const int row = frame.height - 1 - static_cast<int>(y_up);
        return &frame.rgba[(static_cast<std::size_t>(row) * frame.width + static_cast<int>(x)) * 4];
    };
    // The panel, and a button in its own colour, where the layout puts them.
    const auto* panel = pixel(layout.panel.x + 4, layout.panel.y + layout.panel.height - 4);
    EXPECT_NEAR(panel[2], 56, 6);
    const ScreenRect no = layout.buttons[1];
    EXPECT_NEAR(pixel(no.x + 3, no.y + 3)[1], 117, 6);
    EXPECT_GT(no.width, 200 * 0.5f * 1.25f - 1) << "laid out at the interface scale";

    // A click on "No" presses it and only it; the engine sees no press.
    Click(no.Center().x, kWindowHeight - no.Center().y);
    Frame();
    EXPECT_EQ(pressed_, std::vector<int>{1});
    EXPECT_FALSE(Services::Dialog().IsOpen());
    EXPECT_FALSE(world_.GetInput().GetPrimary());

    // Escape takes the second choice of a question; Tab and Enter press the other.
    Show({"Yes", "No"});
    PressKey(SDLK_ESCAPE);
    Frame();
    EXPECT_FALSE(world_.GetInput().GetKeyDown("escape")) << "the dialog holds the key";
    Show({"Yes", "No"});
    PressKey(SDLK_TAB);
    PressKey(SDLK_TAB);
    PressKey(SDLK_RETURN);
    Frame();
    EXPECT_EQ(pressed_, (std::vector<int>{1, 1, 0}));

    // One button cannot be dismissed by Escape, only pressed.
    Show({"OK"});
    PressKey(SDLK_ESCAPE);
    Frame();
    EXPECT_TRUE(Services::Dialog().IsOpen());
    PressKey(SDLK_RETURN);
    Frame();
    EXPECT_EQ(pressed_, (std::vector<int>{1, 1, 0, 0}));
}

}  // namespace
}  // namespace engine
