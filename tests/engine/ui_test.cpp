// The UI model: text measure, toggles in a group, buttons, size fitting.
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/text_measure.h"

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

}  // namespace
