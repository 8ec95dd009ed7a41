// The UI model: text measure, toggles in a group, buttons, size fitting, placement.
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/ui_layout.h"

namespace {

TEST(TextMeasure, FixedAdvancePerCodePointIgnoringTags) {
    EXPECT_FLOAT_EQ(engine::TextMeasure::Width("abcd", 10), 20);
    EXPECT_FLOAT_EQ(engine::TextMeasure::Width("h\xC3\xA9llo", 10), 25) << "é is one character";
    EXPECT_FLOAT_EQ(engine::TextMeasure::Width("ab\nabcdef", 10), 30) << "widest line";
    EXPECT_FLOAT_EQ(engine::TextMeasure::Width("<b>ab</b>", 10, true), 10);
    EXPECT_FLOAT_EQ(engine::TextMeasure::Height("a\nb", 10), 24);
}

TEST(Ui, ToggleGroupKeepsOneOnAndButtonsHonourInteractable) {
    engine::World world;
    auto* root = world.CreateGameObject("Root");
    auto* group = root->AddComponent<engine::ToggleGroup>();
    auto* a = world.CreateGameObject("A", &root->GetTransform())->AddComponent<engine::Toggle>();
    auto* b = world.CreateGameObject("B", &root->GetTransform())->AddComponent<engine::Toggle>();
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
    EXPECT_FLOAT_EQ(rect->Width(), 120);
}

TEST(Ui, ElementsSitAtTheirAnchorPlusTheAnchoredPosition) {
    engine::World world;
    auto* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    auto* panel = world.CreateGameObject("Panel", &canvas->GetTransform());
    auto* outer = panel->AddComponent<engine::RectTransform>();
    outer->sizeDelta = {400, 200};
    outer->anchoredPosition = {100, 0};
    auto* item = world.CreateGameObject("Item", &panel->GetTransform());
    auto* rect = item->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {50, 20};
    struct Case {
        engine::Vector2 anchor, pivot, position;
        float x, y;  // the bottom-left corner expected on a 1000 x 500 screen
    };
    // The panel spans x 400..800, y 150..350.
    for (const Case& c :
         {Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, 575, 240},
          Case{{0, 0}, {0, 0}, {10, 10}, 410, 160}, Case{{1, 1}, {1, 1}, {-10, -10}, 740, 320},
          Case{{0, 1}, {0, 1}, {0, 0}, 400, 330}}) {
        rect->anchor = c.anchor;
        rect->pivot = c.pivot;
        rect->anchoredPosition = c.position;
        const engine::ScreenRect placed = engine::CanvasRectOf(*rect, 1000, 500);
        EXPECT_FLOAT_EQ(placed.x, c.x);
        EXPECT_FLOAT_EQ(placed.y, c.y);
        EXPECT_FLOAT_EQ(placed.width, 50);
    }
}

}  // namespace
