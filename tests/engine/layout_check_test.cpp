// The layout check on small screens: a sound panel passes at both window sizes, and each fault a
// finished screen must not have is named; hidden things are left out; world-space texts are
// measured where the eye sees them.
#include "engine/ui/layout_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"

namespace engine {
namespace {

// Adds a child with a rect under the given parent. In these tests `at` is the offset from the
// parent's centre with y upwards, and `size` is the full width and height, both in canvas units.
GameObject* Box(World& world, const std::string& name, GameObject& parent, Vector2 at,
                Vector2 size) {
    GameObject* object = world.CreateGameObject(name, &parent.GetTransform());
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return object;
}

// The size is in canvas units, so the height in pixels also depends on the view, or on the
// distance for a world-space canvas.
Text* Words(GameObject& object, const std::string& words, float size = 18) {
    auto* text = object.AddComponent<Text>();
    text->SetText(words);
    text->fontSize = size;
    return text;
}

// A panel with a title and a button: sound as composed.
struct PanelScreen {
    // The members are initialised in the order they are declared, and each Box call uses the world
    // and a parent from above it. Moving one up would read a pointer that is not yet set.
    World world;
    GameObject* canvas = world.CreateGameObject("Canvas");
    GameObject* panel = Box(world, "Panel", *canvas, {0, 0}, {600, 300});
    GameObject* title = Box(world, "Title", *panel, {0, 100}, {560, 40});
    GameObject* button = Box(world, "Button", *panel, {0, -80}, {240, 48});
    GameObject* caption = Box(world, "Label", *button, {0, 0}, {240, 48});

    PanelScreen() {
        canvas->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
        panel->AddComponent<Image>()->color = ui_style::kSurface;
        Words(*title, "Join a classroom", 28);
        button->AddComponent<Image>()->color = ui_style::kPrimary;
        button->AddComponent<Button>();
        Words(*caption, "Join");
    }
    // At the default 1280 x 720 one canvas unit is one pixel, so the sizes set by a test appear
    // unchanged in the messages.
    std::vector<std::string> Problems(float width = 1280, float height = 720) {
        return CheckLayout(world, {"view", width, height}).problems;
    }
};

// Matches a part of the message only, so a test can name the fault and leave out the measured
// numbers around it.
bool Names(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems) {
        if (p.find(part) != std::string::npos)
            return true;
    }
    return false;
}

TEST(LayoutCheck, ASoundPanelPassesAtBothWindowSizesWithItsBoxesInViewPixels) {
    PanelScreen screen;
    for (const LayoutView& view : LayoutViewsFor(false)) {
        const LayoutReport report = CheckLayout(screen.world, view);
        // Calling front() on an empty list would be undefined, but the streamed message is
        // evaluated only when the expectation fails, and then the list has an entry.
        EXPECT_TRUE(report.problems.empty()) << view.name << ": " << report.problems.front();
        // These two counts stop the test early, because the indexing further down needs both texts
        // and the one control.
        ASSERT_EQ(report.texts.size(), 2u);
        ASSERT_EQ(report.controls.size(), 1u);
        // The overlay grows with the view's width: 1280 gives 1, so the label is 18 px high and
        // the button 240 px wide, while a width of 1920 would give 27 and 360.
        const float scale = view.width / 1280;
        // Texts come in tree order, the title first and then the button's label.
        const LaidOutText& label = report.texts[1];
        EXPECT_EQ(label.path, "Canvas/Panel/Button/Label");
        // The button has an image of its own, so it is the label's panel, and not the larger Panel
        // around it.
        EXPECT_EQ(label.panelPath, "Canvas/Panel/Button");
        EXPECT_NEAR(label.fontPixels, 18 * scale, 1e-3);
        EXPECT_NEAR(report.controls[0].rect.width, 240 * scale, 1e-3);
        EXPECT_NEAR(report.controls[0].rect.Center().x, view.width / 2, 1e-3);
        EXPECT_LT(label.ink.width, label.rect.width) << "the ink is the drawn lines only";
    }
}

TEST(LayoutCheck, EachFaultIsNamed) {
    struct Case {
        const char* fault;
        // Changes one thing on a sound screen, so that the expected problem can only come from
        // that change.
        std::function<void(PanelScreen&)> breakIt;
        const char* named;
    };
    const Case cases[] = {
        {"the panel lost its size",
         [](PanelScreen& s) {
             // The children keep their sizes: the title still spans 280 units to each side of the
             // centre, while the panel now spans only 50.
             s.panel->GetComponent<RectTransform>()->sizeDelta = {100, 100};
         },
         "reaches outside its panel Canvas/Panel"},
        {"tiny text", [](PanelScreen& s) { s.caption->GetComponent<Text>()->fontSize = 11; },
         "px high, under 16"},
        {"a thin button",
         [](PanelScreen& s) {
             // Only the height shrinks, from 48 to 30. The width stays at 240, and the message
             // gives both.
             s.button->GetComponent<RectTransform>()->sizeDelta = {240, 30};
         },
         "control Canvas/Panel/Button is 240 x 30 px"},
        {"a text over another",
         [](PanelScreen& s) {
             // The label hangs under the button, which sits at y = -80, so +180 puts it at y = 100
             // in the panel, right on the title.
             s.caption->GetComponent<RectTransform>()->anchoredPosition = {0, 180};
         },
         "overlaps text"},
        {"too much text",
         [](PanelScreen& s) { s.caption->GetComponent<Text>()->SetText(std::string(200, 'x')); },
         "is cut off"},
        {"a panel off the screen",
         [](PanelScreen& s) {
             // The panel's right edge moves to 600 + 300 = 900 from the centre, past the view's
             // edge at 640.
             s.panel->GetComponent<RectTransform>()->anchoredPosition = {600, 0};
         },
         "reaches off the view"},
        {"a picture over half the title",
         [](PanelScreen& s) {
             // The picture is added after the title and therefore drawn over it. It spans x from
             // -150 to -50, so part of the wider title box stays uncovered.
             Box(s.world, "Picture", *s.panel, {-100, 100}, {100, 60})->AddComponent<Image>();
         },
         "is partly covered by Canvas/Panel/Picture"},
    };
    for (const Case& c : cases) {
        // A new screen for each case keeps one fault from carrying over into the next.
        PanelScreen screen;
        c.breakIt(screen);
        const auto problems = screen.Problems();
        // One change may cause several problems, so the list only has to contain the named one.
        EXPECT_TRUE(Names(problems, c.named))
            << c.fault << ": " << (problems.empty() ? "none" : problems.front());
    }
}

TEST(LayoutCheck, HiddenThingsAreLeftOut) {
    PanelScreen screen;
    screen.title->GetComponent<Text>()->fontSize = 8;  // a fault, were it shown
    // A later opaque panel over all of it, as a modal's backdrop.
    Box(screen.world, "Backdrop", *screen.canvas, {0, 0}, {1280, 720})
        ->AddComponent<Image>()
        ->color = {0, 0, 0, 0.8f};
    // The backdrop is the canvas's last child and so lies over the whole panel. Its alpha of 0.8
    // is enough to count as hiding, otherwise the title of size 8 would be reported as under 16
    // px.
    EXPECT_TRUE(screen.Problems().empty());
    // Hidden texts are missing from the report itself, not just from its problems.
    EXPECT_TRUE(CheckLayout(screen.world, {"view", 1280, 720}).texts.empty());

    PanelScreen faded;
    faded.title->GetComponent<Text>()->fontSize = 8;
    // The group sits on the panel, yet its alpha also hides the title below it.
    faded.panel->AddComponent<CanvasGroup>()->alpha = 0;
    EXPECT_TRUE(faded.Problems().empty()) << "a see-through subtree is not shown";
}

TEST(LayoutCheck, WorldSpaceTextsAreMeasuredWhereTheEyeSeesThem) {
    World world;
    GameObject* eye = world.CreateGameObject("Main Camera");
    // The tag marks this camera as the main one, whose view the texts are measured in.
    eye->SetTag(Camera::kMainCameraTag);
    eye->AddComponent<Camera>();  // 60 degrees high, at the origin looking along +z
    GameObject* canvas = world.CreateGameObject("Popup Canvas");
    canvas->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
    // Sizes on this world-space canvas are in centimetres, so it is 1 m wide, while its position
    // is in metres.
    canvas->AddComponent<RectTransform>()->sizeDelta = {100, 60};
    canvas->AddComponent<Image>();
    canvas->GetTransform().SetPosition({0, 0, 2});
    GameObject* label = Box(world, "Text", *canvas, {0, 0}, {90, 20});
    Words(*label, "Sun", 6);  // 6 cm letters 2 m away
    const LayoutReport near = CheckLayout(world, {"view", 1280, 720});
    ASSERT_EQ(near.texts.size(), 1u);
    // 720 px span 2 x tan(30 degrees) x 2 m = 2.31 m; 6 cm are about 18.7 px.
    EXPECT_NEAR(near.texts[0].fontPixels, 720 * 0.06f / (2 * std::tan(0.5236f) * 2), 0.2f);
    EXPECT_TRUE(near.problems.empty()) << near.problems.front();

    // Four times the distance gives a quarter of the height: about 18.7 / 4 = 4.7 px.
    canvas->GetTransform().SetPosition({0, 0, 8});
    const auto far = CheckLayout(world, {"view", 1280, 720}).problems;
    EXPECT_TRUE(Names(far, "px high, under 16")) << "the same text far away is too small";
    canvas->GetTransform().SetPosition({0, 0, -2});
    EXPECT_TRUE(CheckLayout(world, {"view", 1280, 720}).texts.empty()) << "behind the eye";
}

}  // namespace
}  // namespace engine
