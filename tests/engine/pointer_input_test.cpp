// The pointer path: a press acts on what is drawn under the pointer (overlays first, then
// world-space canvases, then colliders), only the topmost element takes it, hover events pair up
// as the pointer crosses controls, the headset's gaze works the view's centre, and drags click
// nothing.
#include "engine/ui/pointer_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/services/vr_device.h"
#include "engine/ui/ui.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Writes every pointer event it receives into a shared log, as "<event> <object>".
class PointerRecorder : public engine::Component,
                        public engine::IPointerHoverHandler,
                        public engine::IPointerPressHandler,
                        public engine::IPointerClickHandler,
                        public engine::IDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    bool takesClick = false;
    engine::PointerEventData last;

    void OnPointerEnter() override { Write("enter"); }
    void OnPointerExit() override { Write("exit"); }
    void OnPointerDown(const engine::PointerEventData& data) override { Write("down", data); }
    void OnPointerUp(const engine::PointerEventData& data) override { Write("up", data); }
    bool OnPointerClick(const engine::PointerEventData& data) override {
        Write("click", data);
        return takesClick;
    }
    void OnBeginDrag(const engine::PointerEventData& data) override { Write("begin-drag", data); }
    void OnDrag(const engine::PointerEventData& data) override { last = data; }
    void OnEndDrag(const engine::PointerEventData& data) override { Write("end-drag", data); }

private:
    void Write(const char* what, const engine::PointerEventData& data = {}) {
        last = data;
        log->push_back(std::string(what) + " " + GetGameObject().Name());
    }
};

class PointerPathTest : public ::testing::Test {
protected:
    PointerPathTest() {
        engine::VrDevice::Reset();
        input().SetScreenSize(1280, 720);  // overlay units are pixels
        engine::GameObject* eye = world.CreateGameObject("Eye");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->AddComponent<engine::Camera>();
        world.CreateGameObject("Pointer")->AddComponent<engine::PointerInput>();
        overlay = world.CreateGameObject("Overlay");
        overlay->AddComponent<engine::Canvas>()->renderMode =
            engine::Canvas::RenderMode::ScreenSpaceOverlay;
        board = WorldCanvas("Board", 5);
    }
    ~PointerPathTest() override { engine::VrDevice::Reset(); }

    engine::Input& input() { return world.GetInput(); }

    // A world-space canvas `z` metres ahead, facing the eye, 10 m across; 100 units are a metre.
    engine::GameObject* WorldCanvas(const std::string& name, float z) {
        engine::GameObject* canvas = world.CreateGameObject(name);
        canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
        canvas->AddComponent<engine::RectTransform>()->sizeDelta = {1000, 1000};
        canvas->GetTransform().SetPosition({0, 0, z});
        return canvas;
    }

    engine::GameObject* Element(const std::string& name, engine::GameObject& parent, Vector2 at,
                                Vector2 size = {100, 100}) {
        engine::GameObject* object = world.CreateGameObject(name, &parent.GetTransform());
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = at;
        rect->sizeDelta = size;
        return object;
    }
    engine::Button* ButtonAt(const std::string& name, engine::GameObject& parent, Vector2 at) {
        auto* button = Element(name, parent, at)->AddComponent<engine::Button>();
        button->onClick.AddListener([this, name] { log.push_back("clicked " + name); });
        return button;
    }
    PointerRecorder* Recorder(engine::GameObject& object) {
        auto* recorder = object.AddComponent<PointerRecorder>();
        recorder->log = &log;
        return recorder;
    }
    // Where the window draws a world point.
    Vector2 PixelOf(Vector3 point) { return *engine::PointerView(world).PixelOf(point); }

    void MoveTo(Vector2 at) {
        input().SetPointerPosition(at);
        world.Step();
    }
    void Down(Vector2 at) {
        input().SetPointerPosition(at);
        input().SetTouches({{0, at, {0, 0}, engine::Touch::Phase::Began}});
        input().SetPrimaryPressed(true);
        world.Step();
    }
    void Drag(Vector2 to) {
        input().SetPointerPosition(to);
        input().SetTouches({{0, to, {0, 0}, engine::Touch::Phase::Moved}});
        world.Step();
    }
    // The finger lifts where it was: the list drops it, the pointer stays.
    void Up() {
        input().SetTouches({});
        input().SetPrimaryPressed(false);
        world.Step();
    }
    void Click(Vector2 at) {
        Down(at);
        Up();
    }
    // A press at the view's centre meets nothing before `change` and "Control" after it.
    void ExpectPressableOnlyAfter(const std::function<void()>& change) {
        Click({640, 360});
        EXPECT_EQ(log, std::vector<std::string>{}) << "nothing to press before the change";
        change();
        Click({640, 360});
        EXPECT_EQ(log, std::vector<std::string>{"clicked Control"});
    }

    engine::World world;
    engine::GameObject* overlay = nullptr;
    engine::GameObject* board = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(PointerPathTest, AClickPressesTheControlWhereItIsDrawnAtAnyScreenSize) {
    struct Case {
        int width, height;
        Vector2 drawn;     // the button's centre in screen pixels
        Vector2 unscaled;  // where it would sit without the overlay's scale
    };
    // Centred at (200, 100) reference units: scale 0.5 at 640x360, 1.5 at 1920x1080.
    for (const Case& c :
         {Case{640, 360, {420, 230}, {520, 280}}, Case{1920, 1080, {1260, 690}, {1160, 640}}}) {
        SCOPED_TRACE(c.width);
        log.clear();
        input().SetScreenSize(c.width, c.height);
        engine::Button* button = ButtonAt("Button", *overlay, {200, 100});
        Click(c.unscaled);
        Click(c.drawn);
        EXPECT_EQ(log, Log{"clicked Button"});
        world.Destroy(&button->GetGameObject());
        world.Step();
    }
}

TEST_F(PointerPathTest, OnlyTheTopmostElementTakesThePointer) {
    struct Case {
        const char* cover;  // what lies over the button
        bool pressed;
    };
    const Case cases[] = {
        {"panel", false},          {"later button", false},      {"text", true},
        {"see-through", true},     {"non-blocking group", true}, {"nothing", true},
        {"unusable button", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        log.clear();
        engine::GameObject* root = Element("Root", *overlay, {0, 0}, {400, 400});
        ButtonAt("Below", *root, {0, 0});
        const std::string cover = c.cover;
        engine::GameObject* over = Element("Cover", *root, {30, 0});
        if (cover == "panel" || cover == "non-blocking group")
            over->AddComponent<engine::Image>();
        if (cover == "non-blocking group")
            over->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
        if (cover == "see-through")
            over->AddComponent<engine::Image>()->raycastTarget = false;
        if (cover == "text")
            over->AddComponent<engine::Text>()->SetText("Caption");
        if (cover == "later button" || cover == "unusable button") {
            over->AddComponent<engine::Button>()->interactable = cover == "later button";
            over->GetComponent<engine::Button>()->onClick.AddListener(
                [this] { log.push_back("clicked Cover"); });
        }
        Click({650, 360});  // where both lie
        EXPECT_EQ(log, c.pressed ? Log{"clicked Below"}
                                 : (cover == "later button" ? Log{"clicked Cover"} : Log{}));
        world.Destroy(root);
        world.Step();
    }
}

TEST_F(PointerPathTest, OverlaysComeBeforeWorldCanvasesAndCanvasesBeforeColliders) {
    engine::GameObject* box = world.CreateGameObject("Box");
    box->GetTransform().SetPosition({0, 0, 8});
    box->AddComponent<engine::BoxCollider>();
    Recorder(*box);
    engine::Button* overlay_button = ButtonAt("Overlay Button", *overlay, {0, 0});
    engine::Button* world_button = ButtonAt("World Button", *board, {0, 0});
    const Vector2 centre{640, 360};

    Click(centre);
    overlay_button->GetGameObject().SetActive(false);
    Click(centre);
    world_button->GetGameObject().SetActive(false);
    Click(centre);
    EXPECT_EQ(log, (Log{"clicked Overlay Button", "clicked World Button", "enter Box", "down Box",
                        "up Box", "click Box"}))
        << "the box behind the board is reached only when nothing on the board is";

    // A box in front of a canvas does not hide the canvas's controls: interactions wrap theirs.
    log.clear();
    world_button->GetGameObject().SetActive(true);
    box->GetTransform().SetPosition({0, 0, 3});
    Click(centre);
    EXPECT_EQ(log, (Log{"exit Box", "clicked World Button"}));
}

TEST_F(PointerPathTest, OfTwoWorldCanvasesTheRayMeetsTheNearerTakesThePointerInEitherOrder) {
    for (const bool near_first : {true, false}) {
        SCOPED_TRACE(near_first);
        log.clear();
        std::vector<engine::GameObject*> canvases;
        for (const float z : near_first ? std::vector<float>{3, 7} : std::vector<float>{7, 3}) {
            engine::GameObject* canvas = WorldCanvas(z < 5 ? "Near" : "Far", z);
            ButtonAt(canvas->Name() + " Button", *canvas, {0, 0});
            canvases.push_back(canvas);
        }
        Click({640, 360});
        EXPECT_EQ(log, Log{"clicked Near Button"});
        for (engine::GameObject* canvas : canvases)
            world.Destroy(canvas);
        world.Step();
    }
}

// The hit test skips canvases that hold nothing the pointer can take (captions); each change that
// gives one such a control reaches the next press.
TEST_F(PointerPathTest, ACanvasThatComesToHoldAControlTakesTheNextPress) {
    struct Case {
        const char* what;
        // Arranges the canvas and returns the change that makes its control pressable.
        std::function<std::function<void()>(engine::GameObject& caption)> arrange;
    };
    const auto control = [this](engine::GameObject& parent) {
        return ButtonAt("Control", parent, {0, 0});
    };
    const Case cases[] = {
        {"a button added",
         [&](engine::GameObject& caption) {
             return std::function<void()>([&control, &caption] { control(caption); });
         }},
        {"a button moved in",
         [&](engine::GameObject& caption) {
             engine::GameObject* holder = world.CreateGameObject("Holder");
             engine::Button* button = control(*holder);
             return std::function<void()>([&caption, button] {
                 button->GetTransform().SetParent(&caption.GetTransform(), false);
             });
         }},
        {"its canvas switched on",
         [&](engine::GameObject& caption) {
             control(caption);
             auto* canvas = caption.GetComponent<engine::Canvas>();
             canvas->SetEnabled(false);
             return std::function<void()>([canvas] { canvas->SetEnabled(true); });
         }},
        {"the button switched on",
         [&](engine::GameObject& caption) {
             engine::Button* button = control(caption);
             button->SetEnabled(false);
             return std::function<void()>([button] { button->SetEnabled(true); });
         }},
        {"the button shown",
         [&](engine::GameObject& caption) {
             engine::Button* button = control(caption);
             button->GetGameObject().SetActive(false);
             return std::function<void()>([button] { button->GetGameObject().SetActive(true); });
         }},
        {"its canvas's group made to block rays",
         [&](engine::GameObject& caption) {
             control(caption);
             auto* group = caption.AddComponent<engine::CanvasGroup>();
             group->blocksRaycasts = false;
             return std::function<void()>([group] { group->blocksRaycasts = true; });
         }},
        {"a nested canvas on its own once the caption's canvas goes",
         [&](engine::GameObject& caption) {
             // The caption's canvas is off: nothing inside it is drawn, the nested one neither.
             engine::GameObject* inner = Element("Inner", caption, {0, 0}, {1000, 1000});
             inner->AddComponent<engine::Canvas>()->renderMode =
                 engine::Canvas::RenderMode::WorldSpace;
             control(*inner);
             auto* canvas = caption.GetComponent<engine::Canvas>();
             canvas->SetEnabled(false);
             return std::function<void()>([this, canvas] {
                 world.Destroy(canvas);
                 world.Step();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        engine::GameObject* caption = WorldCanvas("Caption", 4);
        Element("Text", *caption, {0, 0})->AddComponent<engine::Text>()->SetText("Caption");
        const std::function<void()> change = c.arrange(*caption);
        ExpectPressableOnlyAfter(change);
        world.Destroy(caption);
        if (engine::GameObject* holder = world.Find("Holder"))
            world.Destroy(holder);
        world.Step();
    }
}

// The hit test passes over the parts of a canvas that hold nothing it can take; each change that
// gives such a part a control reaches the next press.
TEST_F(PointerPathTest, APartOfACanvasThatComesToHoldAControlTakesTheNextPress) {
    struct Case {
        const char* what;
        // Arranges the control inside `deep` and returns the change that makes it pressable.
        std::function<std::function<void()>(engine::GameObject& deep)> arrange;
    };
    const Case cases[] = {
        {"a button added",
         [this](engine::GameObject& deep) {
             return std::function<void()>([this, &deep] { ButtonAt("Control", deep, {0, 0}); });
         }},
        {"the button switched on",
         [this](engine::GameObject& deep) {
             engine::Button* button = ButtonAt("Control", deep, {0, 0});
             button->SetEnabled(false);
             return std::function<void()>([button] { button->SetEnabled(true); });
         }},
        {"the part shown",
         [this](engine::GameObject& deep) {
             ButtonAt("Control", deep, {0, 0});
             deep.SetActive(false);
             return std::function<void()>([&deep] { deep.SetActive(true); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // The board holds a control elsewhere, so it is walked; its text panel is not.
        engine::Button* aside = ButtonAt("Aside", *board, {300, 0});
        engine::GameObject* panel = Element("Panel", *board, {0, 0}, {200, 200});
        Element("Text", *panel, {0, 0})->AddComponent<engine::Text>()->SetText("Caption");
        engine::GameObject* deep = Element("Deep", *panel, {0, 0});
        const std::function<void()> change = c.arrange(*deep);
        ExpectPressableOnlyAfter(change);
        world.Destroy(panel);
        world.Destroy(&aside->GetGameObject());
        world.Step();
    }
}

// The hit test keeps what each canvas holds between frames: a group given to the canvas, or taken
// from it, reaches the next press.
TEST_F(PointerPathTest, AGroupGivenToACanvasOrTakenFromItReachesTheNextPress) {
    ButtonAt("Control", *board, {0, 0});
    Click({640, 360});
    auto* group = board->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    Click({640, 360});
    world.Destroy(group);
    world.Step();
    Click({640, 360});
    EXPECT_EQ(log, (Log{"clicked Control", "clicked Control"}));
}

TEST_F(PointerPathTest, HoverPairsUpAsThePointerCrossesTwoControls) {
    // Two options on the board, each a hover handler around its button; the board's panel hovers
    // as a whole.
    engine::GameObject* panel = Element("Panel", *board, {0, 0}, {800, 400});
    Recorder(*panel);
    for (const auto& [name, x] : {std::pair{"Left", -150.0f}, std::pair{"Right", 150.0f}}) {
        engine::GameObject* option = Element(name, *panel, {x, 0});
        Recorder(*option);
        Element("Control", *option, {0, 0})->AddComponent<engine::Button>();
    }
    MoveTo(PixelOf({-1.5f, 0, 5}));
    auto* left_control =
        panel->GetTransform().Find("Left/Control")->GetGameObject().GetComponent<engine::Button>();
    EXPECT_TRUE(left_control->pointerInside) << "the control shows the pointer on it";
    Down(PixelOf({-1.4f, 0.2f, 5}));  // still on the left control
    EXPECT_TRUE(left_control->pointerDown);
    Up();
    EXPECT_FALSE(left_control->pointerDown);
    MoveTo(PixelOf({1.5f, 0, 5}));
    MoveTo(PixelOf({0, 3, 5}));  // above the board: nothing there
    EXPECT_EQ(log, (Log{"enter Left", "enter Panel", "exit Left", "enter Right", "exit Right",
                        "exit Panel"}));
    EXPECT_FALSE(left_control->pointerInside);
}

TEST_F(PointerPathTest, TheHeadsetsGazePressesTheControlInTheViewsCentre) {
    engine::VrDevice::LoadDeviceByName("cardboard");
    engine::VrDevice::Advance();
    engine::VrDevice::SetEnabled(true);
    ButtonAt("Gazed", *board, {0, 0});
    ButtonAt("Under The Mouse", *board, {-300, 200});
    input().SetPointerPosition(PixelOf({-3, 2, 5}));
    input().SetPrimaryPressed(true);  // the headset's button: no finger, no pointer position
    world.Step();
    input().SetPrimaryPressed(false);
    world.Step();
    EXPECT_EQ(log, Log{"clicked Gazed"});
    EXPECT_TRUE(engine::PointerInput::State(world).gaze);
    EXPECT_TRUE(engine::PointerInput::Gaze(world).overControl) << "the reticle shows it";

    // Each eye draws the overlays in its half: the gaze meets the one at that half's centre.
    log.clear();
    ButtonAt("Eye Centre", *overlay, {0, 0});
    input().SetPrimaryPressed(true);
    world.Step();
    input().SetPrimaryPressed(false);
    world.Step();
    EXPECT_EQ(log, Log{"clicked Eye Centre"});
    EXPECT_EQ(engine::PointerInput::State(world).pixel, Vector2(320, 360));
}

TEST_F(PointerPathTest, APressThatMovesDragsAndClicksNothingAndOneReleasedElsewhereNeither) {
    engine::GameObject* strip = Element("Strip", *overlay, {0, 0}, {1000, 300});
    Recorder(*strip);
    ButtonAt("Tile", *strip, {0, 0});
    ButtonAt("Other", *overlay, {0, 250});

    Down({640, 360});
    Drag({600, 360});
    Drag({540, 360});
    Up();
    EXPECT_EQ(log, (Log{"enter Strip", "begin-drag Strip", "end-drag Strip"}));
    auto* recorder = strip->GetComponent<PointerRecorder>();
    EXPECT_EQ(recorder->last.pressPosition, Vector2(640, 360));
    EXPECT_EQ(recorder->last.position, Vector2(540, 360));

    log.clear();
    Down({640, 360});
    Drag({650, 364});  // a finger's wobble stays a tap
    Up();
    Down({640, 610});
    Drag({640, 360});  // released on another button: neither is pressed
    Up();
    EXPECT_EQ(log, (Log{"clicked Tile", "exit Strip", "enter Strip"}));
}

TEST_F(PointerPathTest, PressRunsClickHandlersFirstAndOneThatTakesTheClickKeepsTheButtonStill) {
    engine::Button* button = ButtonAt("Control", *overlay, {0, 0});
    PointerRecorder* recorder = Recorder(button->GetGameObject());
    engine::PointerEventData key;
    key.source = engine::PointerEventData::Source::Key;
    EXPECT_TRUE(engine::PointerInput::Press(button->GetGameObject(), key));
    recorder->takesClick = true;
    Click({640, 360});
    EXPECT_EQ(log, (Log{"click Control", "clicked Control", "enter Control", "down Control",
                        "up Control", "click Control"}));
    EXPECT_EQ(recorder->last.source, engine::PointerEventData::Source::Screen);
    EXPECT_FLOAT_EQ(recorder->last.local.x, 0.5f) << "the click's place on the control";

    button->GetGameObject().SetActive(false);
    EXPECT_FALSE(engine::PointerInput::Press(button->GetGameObject(), key));
}

}  // namespace
