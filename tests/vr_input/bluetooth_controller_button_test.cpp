// The controller button: a flat-screen press clicks on release unless the finger swiped; in the
// headset the press clicks at once; the flag picks which click event is raised.
#include "src/vr_input/bluetooth_controller_button.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/services/vr_device.h"

namespace {

using orvana::BluetoothControllerButton;

// Feeds presses and finger positions to one hovered object that carries both a plain button and
// the controller button, and counts the clicks of each apart. Make sets the mode, builds the
// object and hovers it, so it must come before the first Frame. Each Frame sets the whole input
// anew and steps the world once, and a click shows as a change in one of the two counters.
struct ControllerButtonTest : ::testing::Test {
    engine::World world;
    engine::Button* plain = nullptr;
    BluetoothControllerButton* control = nullptr;
    int plainClicks = 0;
    int ownClicks = 0;

    void Make(bool inVr) {
        engine::VrDevice::SetEnabled(inVr);
        engine::GameObject* object = world.CreateGameObject("Item");
        plain = object->AddComponent<engine::Button>();
        control = object->AddComponent<BluetoothControllerButton>();
        plain->onClick.AddListener([this] { ++plainClicks; });
        control->AddListener([this] { ++ownClicks; });
        world.Step();
        control->OnPointerEnter();
    }
    // The headset mode outlives the world, so it is put back for the next test.
    ~ControllerButtonTest() override { engine::VrDevice::Reset(); }

    // One frame with the primary action held or not, and the first finger at x (none when < 0).
    void Frame(bool pressed, float x = -1,
               engine::Touch::Phase phase = engine::Touch::Phase::Began) {
        world.GetInput().SetPrimaryPressed(pressed);
        std::vector<engine::Touch> touches;
        if (x >= 0) {
            engine::Touch touch;
            touch.position = {x, 100};
            touch.phase = phase;
            touches.push_back(touch);
        }
        world.GetInput().SetTouches(touches);
        world.Step();
    }
};

TEST_F(ControllerButtonTest, FlatScreenPressClicksOnceOnRelease) {
    Make(false);
    Frame(true, 50);
    EXPECT_EQ(ownClicks, 0);
    // Two units from where the finger began is still a press; the 20 units in the swipe test are
    // past the radius.
    Frame(true, 52, engine::Touch::Phase::Moved);
    Frame(false);
    // A second frame without a press shows that one release does not click twice.
    Frame(false);
    EXPECT_EQ(ownClicks, 1);
    EXPECT_EQ(plainClicks, 0);
}

TEST_F(ControllerButtonTest, FingerMovingPastTheRadiusIsASwipeNotAClick) {
    Make(false);
    Frame(true, 50);
    Frame(true, 70, engine::Touch::Phase::Moved);
    // The plain button is switched off during the swipe and must be usable again once the finger
    // is up.
    EXPECT_FALSE(plain->interactable);
    Frame(false);
    EXPECT_EQ(ownClicks, 0);
    EXPECT_TRUE(plain->interactable);
}

TEST_F(ControllerButtonTest, HeadsetPressClicksAtOnceAndReleaseDoesNothing) {
    Make(true);
    // Sends the click to the plain button's onClick instead of the control's own listeners, hence
    // 1 and 0 below.
    control->UseButtonEvent();
    Frame(true);
    EXPECT_EQ(plainClicks, 1);
    Frame(false);
    EXPECT_EQ(plainClicks, 1);
    EXPECT_EQ(ownClicks, 0);
}

TEST_F(ControllerButtonTest, NothingWithoutHoverOrWhenNotInteractable) {
    Make(true);
    control->OnPointerExit();
    Frame(true);
    Frame(false);
    control->OnPointerEnter();
    control->Interactable = false;
    Frame(true);
    EXPECT_EQ(ownClicks, 0);
}

TEST(ControllerButtonRadius, IsGreaterThanRadiusIncludesTheCircle) {
    // 9 * 9 + 12 * 12 = 225 = 15 * 15, a point on the circle itself, which counts as outside; with
    // 11.9 the sum is about 222.6.
    EXPECT_TRUE(BluetoothControllerButton::IsGreaterThanRadius(9, 12, 15));
    EXPECT_FALSE(BluetoothControllerButton::IsGreaterThanRadius(9, 11.9f, 15));
}

}  // namespace
