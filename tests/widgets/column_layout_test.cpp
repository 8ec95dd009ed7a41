// A column closes up around what is shown: hidden children and empty groups take no room, a text
// is as high as its wrapped lines, a nested column is laid out first, an ignored child keeps its
// place, and the column takes the height that holds them.
#include "src/widgets/column_layout.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace orvana {
namespace {

engine::RectTransform* Row(engine::World& world, const char* name, engine::GameObject& parent,
                           engine::Vector2 size) {
    engine::GameObject* object = world.CreateGameObject(name, &parent.GetTransform());
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->sizeDelta = size;
    return rect;
}

TEST(ColumnLayout, ClosesUpAroundWhatIsShown) {
    engine::World world;
    engine::GameObject* card = world.CreateGameObject("Card");
    card->AddComponent<engine::RectTransform>()->sizeDelta = {400, 999};
    auto* column = card->AddComponent<ColumnLayout>();
    column->paddingTop = 20;
    column->paddingBottom = 30;
    column->spacing = 10;

    // A text of two lines at 20 units in a 100-unit width (each word fills a line).
    engine::RectTransform* text = Row(world, "Text", *card, {100, 5});
    auto* words = text->GetGameObject().AddComponent<engine::Text>();
    words->fontSize = 20;
    words->SetText("Matahari Bintang");
    engine::RectTransform* picture = Row(world, "Picture", *card, {150, 150});
    picture->GetGameObject().AddComponent<engine::Image>();
    picture->GetGameObject().SetActive(false);
    // An option whose only part is hidden takes no room.
    engine::RectTransform* option = Row(world, "Option", *card, {300, 48});
    Row(world, "Control", option->GetGameObject(), {300, 48})->GetGameObject().SetActive(false);
    // A nested column of two 48-unit buttons 8 apart.
    engine::RectTransform* choices = Row(world, "Choices", *card, {300, 0});
    choices->GetGameObject().AddComponent<ColumnLayout>()->spacing = 8;
    for (const char* name : {"Choice 0", "Choice 1"})
        Row(world, name, choices->GetGameObject(), {300, 48})
            ->GetGameObject()
            .AddComponent<engine::Button>();
    engine::RectTransform* foot = Row(world, "Next", *card, {160, 48});
    foot->GetGameObject().AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    foot->anchoredPosition = {100, -200};

    column->Apply();
    EXPECT_FLOAT_EQ(text->sizeDelta.y, 2 * 1.2f * 20) << "two wrapped lines";
    EXPECT_FLOAT_EQ(text->anchoredPosition.y, -20);
    EXPECT_FLOAT_EQ(choices->sizeDelta.y, 48 + 8 + 48);
    EXPECT_FLOAT_EQ(choices->anchoredPosition.y, -(20 + 48 + 10))
        << "right under the text: the hidden picture and the empty option take no room";
    EXPECT_FLOAT_EQ(card->GetComponent<engine::RectTransform>()->sizeDelta.y,
                    20 + 48 + 10 + 104 + 30);
    EXPECT_EQ(foot->anchoredPosition, engine::Vector2(100, -200)) << "an ignored child stays";

    picture->GetGameObject().SetActive(true);
    column->Apply();
    EXPECT_FLOAT_EQ(choices->anchoredPosition.y, -(20 + 48 + 10 + 150 + 10));
}

}  // namespace
}  // namespace orvana
