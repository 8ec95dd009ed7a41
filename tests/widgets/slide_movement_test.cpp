// The headset pointer's button: its highlighted and normal looks follow the button's transition,
// and a click raises the button's own.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/widgets/slide_movement.h"

namespace {

using namespace orvana;

// Puts a CustomButton beside an ordinary button and checks that its states act on that button.
// Under the initial transition a state changes the graphic's colour; under SpriteSwap it sets the
// override sprite, and the normal state clears it again. A click on the custom button must reach
// the listeners of the button's own onClick exactly once.
TEST(CustomButtonTest, PointerStatesFollowTheButtonsTransition) {
    engine::World world;
    engine::GameObject* object = world.CreateGameObject("Button");
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = object->AddComponent<engine::Image>();
    auto highlighted = std::make_shared<engine::Texture>();
    button->highlightedSprite = highlighted;
    auto* custom = object->AddComponent<CustomButton>();
    custom->HighlightState();
    EXPECT_EQ(button->targetGraphic->color, button->highlightedColor);
    custom->NormalState();
    EXPECT_EQ(button->targetGraphic->color, button->normalColor);
    // Changed on the live button after the first two states, so the custom button has to read the
    // transition at each call.
    button->transition = engine::Selectable::Transition::SpriteSwap;
    custom->HighlightState();
    EXPECT_EQ(button->targetGraphic->overrideSprite, highlighted);
    custom->NormalState();
    EXPECT_EQ(button->targetGraphic->overrideSprite, nullptr);
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    custom->Click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
