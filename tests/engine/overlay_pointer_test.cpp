// Taps on overlay buttons: pressed where they are drawn at any screen size, never through an
// inactive or non-interactable one, never by a drag that leaves, topmost first where they overlap.
#include "engine/ui/overlay_pointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace {

using engine::Touch;
using engine::Vector2;

struct Overlay {
    engine::World world;
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    Overlay() {
        canvas->AddComponent<engine::Canvas>()->renderMode =
            engine::Canvas::RenderMode::ScreenSpaceOverlay;
        world.CreateGameObject("Pointer")->AddComponent<engine::OverlayPointer>();
    }
    // A 100 x 50 button centred at `at` from the canvas's centre, in reference units.
    engine::Button* AddButton(const char* name, Vector2 at, int& clicks) {
        engine::GameObject* object = world.CreateGameObject(name, &canvas->GetTransform());
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->sizeDelta = {100, 50};
        rect->anchoredPosition = at;
        auto* button = object->AddComponent<engine::Button>();
        button->onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
    void Frame(std::vector<Touch> touches) {
        world.GetInput().SetTouches(std::move(touches));
        world.Step();
    }
    // A finger down at `from`, moved to `to`, then lifted (the list drops it).
    void Finger(Vector2 from, Vector2 to) {
        Frame({{0, from, {0, 0}, Touch::Phase::Began}});
        if (to != from)
            Frame({{0, to, to - from, Touch::Phase::Moved}});
        Frame({});
    }
};

TEST(OverlayPointer, ATapPressesTheButtonWhereItIsDrawnAtAnyScreenSize) {
    struct Case {
        int width, height;
        Vector2 drawn;     // the button's centre in screen pixels
        Vector2 unscaled;  // where it would sit without the overlay's scale
    };
    // Centred at (200, 100) reference units: scale 0.5 at 640x360, 1.5 at 1920x1080.
    for (const Case& c :
         {Case{640, 360, {420, 230}, {520, 280}}, Case{1920, 1080, {1260, 690}, {1160, 640}}}) {
        SCOPED_TRACE(c.width);
        Overlay overlay;
        overlay.world.GetInput().SetScreenSize(c.width, c.height);
        int clicks = 0;
        overlay.AddButton("Button", {200, 100}, clicks);
        overlay.Finger(c.unscaled, c.unscaled);
        EXPECT_EQ(clicks, 0);
        overlay.Finger(c.drawn, c.drawn);
        EXPECT_EQ(clicks, 1);
        // A finger down and up between two frames shows once, as began, and still taps.
        overlay.Frame({{3, c.drawn, {0, 0}, Touch::Phase::Began}});
        overlay.Frame({});
        EXPECT_EQ(clicks, 2);
    }
}

TEST(OverlayPointer, NoPressOutsideOnAnUnusableButtonOrByADragOff) {
    Overlay overlay;  // the reference screen: units are pixels, the button centre (840, 460)
    overlay.world.GetInput().SetScreenSize(1280, 720);
    int clicks = 0;
    engine::Button* button = overlay.AddButton("Button", {200, 100}, clicks);
    const Vector2 centre{840, 460};

    overlay.Finger({700, 460}, {700, 460});  // beside it
    overlay.Finger(centre, {980, 460});      // dragged off
    overlay.Finger(centre, {848, 464});      // a finger's wobble is still a tap
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    overlay.Finger(centre, centre);
    button->interactable = true;
    button->GetGameObject().SetActive(false);
    overlay.Finger(centre, centre);
    button->GetGameObject().SetActive(true);
    overlay.canvas->AddComponent<engine::CanvasGroup>()->interactable = false;
    overlay.Finger(centre, centre);
    EXPECT_EQ(clicks, 1);

    // Held far beyond a tap's time, it is no tap.
    overlay.canvas->GetComponent<engine::CanvasGroup>()->interactable = true;
    overlay.Frame({{0, centre, {0, 0}, Touch::Phase::Began}});
    for (int i = 0; i < 120; ++i)
        overlay.Frame({{0, centre, {0, 0}, Touch::Phase::Stationary}});
    overlay.Frame({});
    EXPECT_EQ(clicks, 1);
}

TEST(OverlayPointer, OverlappingButtonsPressTheTopmostAndTogglesFlip) {
    Overlay overlay;
    overlay.world.GetInput().SetScreenSize(1280, 720);
    int below = 0, above = 0;
    overlay.AddButton("Below", {0, 0}, below);
    overlay.AddButton("Above", {40, 0}, above);  // drawn later, on top where they overlap
    overlay.Finger({660, 360}, {660, 360});
    overlay.Finger({600, 360}, {600, 360});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);

    engine::GameObject* tile =
        overlay.world.CreateGameObject("Tile", &overlay.canvas->GetTransform());
    tile->AddComponent<engine::RectTransform>()->anchoredPosition = {-400, 0};
    auto* toggle = tile->AddComponent<engine::Toggle>();
    overlay.Finger({240, 360}, {240, 360});
    EXPECT_TRUE(toggle->IsOn());
}

}  // namespace
