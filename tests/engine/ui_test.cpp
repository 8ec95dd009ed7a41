// The UI model: text measure, toggles in a group, buttons, size fitting, placement.
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "engine/core/world.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/ui_layout.h"

namespace {

// Checks text measuring, toggles and buttons, content fitting and the placing of overlay elements
// against numbers worked out by hand. OverlayScale gives the factor from the 1280 x 720 reference
// screen to the window; CanvasRectOf returns a rectangle with that factor applied, LayoutRectOf
// one still in reference units. The interface scale is set without naming a world, so it carries
// over from one test to the next, and the test that changes it must put it back to 1 or the sizes
// expected elsewhere would no longer hold.
TEST(TextMeasure, TheFontsAdvancesPerCodePointIgnoringTags) {
    using engine::TextMeasure;
    // DejaVu Sans: a blank is 651/2048 of the size, "W" 2025/2048, "i" 569/2048.
    EXPECT_NEAR(TextMeasure::Width(" ", 2048), 651, 1e-3);
    // At a font size of 2048 a width reads directly in the font's units, so the two advances add
    // up to 2594.
    EXPECT_NEAR(TextMeasure::Width("Wi", 2048), 2025 + 569, 1e-3);
    // The two bytes C3 A9 are one code point in UTF-8; a measure that counted bytes would see six
    // characters.
    EXPECT_FLOAT_EQ(TextMeasure::Width("h\xC3\xA9llo", 10), TextMeasure::Width("hello", 10))
        << "é is one character as wide as e";
    EXPECT_FLOAT_EQ(TextMeasure::Width("ab\nabcdef", 10), TextMeasure::Width("abcdef", 10))
        << "widest line";
    EXPECT_FLOAT_EQ(TextMeasure::Width("<b>ab</b>", 10, true), TextMeasure::Width("ab", 10));
    EXPECT_FLOAT_EQ(TextMeasure::Width("a<br>", 10, true), TextMeasure::Width("a<br>", 10))
        << "only known tags are tags";
    EXPECT_FLOAT_EQ(TextMeasure::Advance(U'\u4E2D'), 1) << "a CJK character the table lacks";
    EXPECT_FLOAT_EQ(TextMeasure::Height("a\nb", 10), 24);
}

TEST(Ui, ToggleGroupKeepsOneOnAndButtonsHonourInteractable) {
    engine::World world;
    auto* root = world.CreateGameObject("Root");
    auto* group = root->AddComponent<engine::ToggleGroup>();
    auto* a = world.CreateGameObject("A", &root->GetTransform())->AddComponent<engine::Toggle>();
    auto* b = world.CreateGameObject("B", &root->GetTransform())->AddComponent<engine::Toggle>();
    // Both toggles must be in the group before they are switched: turning b on turns a off through
    // the group they share.
    a->SetGroup(group);
    b->SetGroup(group);
    a->SetIsOn(true);
    b->SetIsOn(true);
    EXPECT_FALSE(a->IsOn());
    EXPECT_TRUE(b->IsOn());

    auto* button = root->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(button->Click());
    button->interactable = false;
    EXPECT_FALSE(button->Click());
    button->interactable = true;
    // The button is interactable again here, so the refusal that follows comes from its object
    // being inactive. The count of 1 at the end shows that a refused click calls no listener.
    root->SetActive(false);
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(clicks, 1);
}

TEST(Ui, ContentSizeFitterFollowsTheTextAtTheEndOfTheFrame) {
    engine::World world;
    auto* label = world.CreateGameObject("Label");
    auto* rect = label->AddComponent<engine::RectTransform>();
    auto* text = label->AddComponent<engine::Text>();
    label->AddComponent<engine::ContentSizeFitter>();
    text->fontSize = 20;
    text->SetText("twelve chars");
    world.Step();
    EXPECT_FLOAT_EQ(rect->Width(), engine::TextMeasure::Width("twelve chars", 20));
}

TEST(Ui, ElementsSitAtTheirAnchorPlusTheAnchoredPosition) {
    engine::World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    auto* panel = world.CreateGameObject("Panel", &canvas->GetTransform());
    auto* outer = panel->AddComponent<engine::RectTransform>();
    outer->sizeDelta = {400, 200};
    // The panel's centre lies at 640 + 100, 360, that is 740, 360; half its size, 200 by 100, to
    // each side gives the span noted below.
    outer->anchoredPosition = {100, 0};
    auto* item = world.CreateGameObject("Item", &panel->GetTransform());
    auto* rect = item->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {50, 20};
    struct Case {
        engine::Vector2 anchor, pivot, position;
        float x, y;  // the bottom-left corner expected on the 1280 x 720 reference screen
    };
    // The panel spans x 540..940, y 260..460.
    for (const Case& c :
         {Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, 715, 350},
          Case{{0, 0}, {0, 0}, {10, 10}, 550, 270}, Case{{1, 1}, {1, 1}, {-10, -10}, 880, 430},
          Case{{0, 1}, {0, 1}, {0, 0}, 540, 440}}) {
        // In the third case the anchor point is the panel's upper right corner, 940, 460. The
        // offset moves it to 930, 450, where the element's own upper right corner goes, and taking
        // off its size of 50 by 20 leaves 880, 430.
        rect->anchor = c.anchor;
        rect->pivot = c.pivot;
        rect->anchoredPosition = c.position;
        const engine::ScreenRect placed = engine::CanvasRectOf(*rect, 1280, 720);
        EXPECT_FLOAT_EQ(placed.x, c.x);
        EXPECT_FLOAT_EQ(placed.y, c.y);
        EXPECT_FLOAT_EQ(placed.width, 50);
    }
}

// An overlay made for 1280 x 720 keeps its proportions at every window size: scaled by the
// smaller of the two ratios, centred, and a corner-docked element stays in its corner.
TEST(Ui, OverlayLayoutScalesFromTheReferenceScreen) {
    engine::World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    auto* tile = world.CreateGameObject("Tile", &canvas->GetTransform());
    auto* centred = tile->AddComponent<engine::RectTransform>();
    centred->sizeDelta = {1200, 600};
    auto* meter = world.CreateGameObject("Meter", &canvas->GetTransform());
    auto* docked = meter->AddComponent<engine::RectTransform>();
    docked->anchor = docked->pivot = {1, 1};
    docked->anchoredPosition = {-10, -10};
    docked->sizeDelta = {100, 20};
    struct Case {
        float width, height, scale;
    };
    // At 1000 x 500 the ratios are 0.78 and 0.69, so the height decides; at 720 x 720 they are
    // 0.5625 and 1, so the width does.
    for (const Case& c : {Case{640, 360, 0.5f}, Case{1280, 720, 1}, Case{1920, 1080, 1.5f},
                          Case{1000, 500, 500.0f / 720}, Case{720, 720, 720.0f / 1280}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_FLOAT_EQ(engine::OverlayScale(c.width, c.height), c.scale);
        const engine::ScreenRect r = engine::CanvasRectOf(*centred, c.width, c.height);
        EXPECT_FLOAT_EQ(r.width, 1200 * c.scale);
        EXPECT_FLOAT_EQ(r.height, 600 * c.scale);
        EXPECT_NEAR(r.Center().x, c.width / 2, 1e-3);
        EXPECT_NEAR(r.Center().y, c.height / 2, 1e-3);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.width, c.width + 1e-3);
        const engine::ScreenRect m = engine::CanvasRectOf(*docked, c.width, c.height);
        // Docking goes by the window's real edges, not by a centred 1280 x 720 area. At 720 x 720
        // the offset of 10 becomes 5.625 pixels, so the right and upper edges both lie at 714.375.
        EXPECT_NEAR(m.x + m.width, c.width - 10 * c.scale, 1e-3);
        EXPECT_NEAR(m.y + m.height, c.height - 10 * c.scale, 1e-3);
        // The layout itself stays in reference units.
        EXPECT_FLOAT_EQ(engine::LayoutRectOf(*centred, c.width, c.height).width, 1200);
    }
    // A window not yet sized keeps the reference units.
    EXPECT_FLOAT_EQ(engine::OverlayScale(0, 0), 1);
}

// The interface scale multiplies the fit to the window: controls, their docking offsets and so
// the areas touches are tested against grow together; nonsense factors read as 1.
TEST(Ui, TheInterfaceScaleGrowsControlsAndTheirHitAreasTogether) {
    engine::World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    auto* button = world.CreateGameObject("Button", &canvas->GetTransform());
    auto* rect = button->AddComponent<engine::RectTransform>();
    rect->anchor = rect->pivot = {1, 1};
    rect->anchoredPosition = {-10, -10};
    rect->sizeDelta = {100, 40};
    // The point is 1150, 690. The plain button spans x 1170 to 1270 and misses it by 20; at 1.5
    // the button spans x 1115 to 1265 and y 645 to 705 and covers it.
    const engine::Vector2 beyond_the_plain_button{1280 - 10 - 120, 720 - 10 - 20};
    EXPECT_FALSE(engine::CanvasRectOf(*rect, 1280, 720).Contains(beyond_the_plain_button));

    engine::SetInterfaceScale(1.5f);
    EXPECT_FLOAT_EQ(engine::OverlayScale(640, 360), 0.75f);
    const engine::ScreenRect r = engine::CanvasRectOf(*rect, 1280, 720);
    EXPECT_FLOAT_EQ(r.width, 150);
    EXPECT_FLOAT_EQ(r.x + r.width, 1280 - 15);
    EXPECT_TRUE(r.Contains(beyond_the_plain_button));
    for (float nonsense : {std::nanf(""), INFINITY}) {
        engine::SetInterfaceScale(nonsense);
        EXPECT_FLOAT_EQ(engine::InterfaceScale(), 1);
    }
    // Large finite factors are held at 4 instead of falling back to 1.
    engine::SetInterfaceScale(100);
    EXPECT_FLOAT_EQ(engine::InterfaceScale(), 4);
    engine::SetInterfaceScale(1);
}

}  // namespace
