// The ground menu: opening and closing the item list through the main button, Back and a leaf
// that closes the menu, the labels on pointer rest, and the leaves that call their owners.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/app_shell/ground_menu_leaves.h"

namespace orvana {
namespace {

// Both a component, so that it can live on an object, and a mode switch, which is the interface
// the VR leaf needs from the component it is handed.
struct SwitchOwner : engine::Component, IHeadsetModeSwitch {
    int toggles = 0;
    void ToggleHeadsetMode() override { ++toggles; }
};

struct GroundMenuTest : ::testing::Test {
    engine::World world;
    // The initialisers below run in order and build on each other: the canvas needs the world, and
    // Item parents its objects to the canvas.
    engine::GameObject* canvas = world.CreateGameObject("Ground Menu");
    GroundMenuAndCanvasManager* manager = canvas->AddComponent<GroundMenuAndCanvasManager>();
    MainMenuItem* main = Item<MainMenuItem>("Main");
    BackMenuItem* back = Item<BackMenuItem>("Back");
    ToggleVRModeMenuItem* vr = Item<ToggleVRModeMenuItem>("VR");

    template <typename T>
    T* Item(const std::string& name) {
        engine::GameObject* object = world.CreateGameObject(name, &canvas->GetTransform());
        engine::GameObject* label = world.CreateGameObject("Label", &object->GetTransform());
        // The label exists before the item is added and starts disabled, so an enabled label is
        // the item's doing. The tests do not assign popupTextComponent, so the item must find this
        // text itself.
        label->AddComponent<engine::Text>()->SetEnabled(false);
        return object->AddComponent<T>();
    }

    // Main lists the objects it opens, and Back lists main as the object to show again on closing.
    // The links are set before the Step in which the components start; after it the items are
    // hidden and main is shown.
    void SetUp() override {
        manager->mainMenuItem = &main->GetGameObject();
        main->menuItems = {&back->GetGameObject(), &vr->GetGameObject()};
        back->activateObjects = {&main->GetGameObject()};
        world.Step();
    }

    bool Shown(engine::Component* item) { return item->GetGameObject().ActiveSelf(); }
    bool Label(GroundMenuItem* item) { return item->popupTextComponent->Enabled(); }
};

TEST_F(GroundMenuTest, MainButtonOpensTheItemsAndBackClosesThem) {
    EXPECT_FALSE(Shown(back));
    EXPECT_FALSE(manager->MainMenuOpened());

    main->OnClick();
    EXPECT_FALSE(Shown(main));
    EXPECT_TRUE(Shown(back) && Shown(vr));
    EXPECT_TRUE(manager->MainMenuOpened());
    world.Step();  // the items start now that they are shown

    back->OnClick();
    EXPECT_TRUE(Shown(main));
    EXPECT_FALSE(Shown(back) || Shown(vr));
    EXPECT_FALSE(manager->MainMenuOpened());
    // The main item's own flag must be reset as well, or the menu would look closed while main
    // still counted as open.
    EXPECT_FALSE(main->isOpened);
}

TEST_F(GroundMenuTest, ALeafSetToCloseTheMenuLeavesItReadyToOpenAgain) {
    SwitchOwner* owner = world.CreateGameObject("Switch")->AddComponent<SwitchOwner>();
    vr->SetModeSwitch(owner);
    main->OnClick();
    world.Step();
    // closeMenuAfterClicked is not yet set, so the click reaches the owner and leaves the items on
    // screen. With the flag set below, the second click does both: toggles becomes 2 and the menu
    // closes.
    vr->OnClick();
    EXPECT_EQ(owner->toggles, 1);
    EXPECT_TRUE(Shown(vr)) << "a leaf that does not close the menu leaves it open";

    vr->closeMenuAfterClicked = true;
    vr->OnClick();
    EXPECT_EQ(owner->toggles, 2);
    EXPECT_FALSE(Shown(vr));
    EXPECT_TRUE(Shown(main));
    EXPECT_FALSE(manager->MainMenuOpened());
}

// Closing does not depend on the owner: the leaf ignores the unsuitable component, has nothing to
// call on a click, and still closes the menu.
TEST_F(GroundMenuTest, ALeafWithoutItsOwnerDoesNothingButClose) {
    vr->SetModeSwitch(manager);  // not a headset switch: ignored
    main->OnClick();
    world.Step();
    vr->closeMenuAfterClicked = true;
    vr->OnClick();
    EXPECT_FALSE(Shown(vr));
}

TEST_F(GroundMenuTest, LabelsFollowThePointer) {
    main->OnPointerEnter();
    EXPECT_TRUE(Label(main));
    main->OnPointerExit();
    EXPECT_FALSE(Label(main)) << "a closed branch hides its label when the pointer leaves";

    main->OnPointerEnter();
    main->OnClick();
    main->OnPointerExit();
    // Main is hidden by its own click, so this reads the label's enabled flag and not whether it
    // can be seen.
    EXPECT_TRUE(Label(main)) << "an open branch keeps its label";
    world.Step();

    // Back was hidden until main opened the menu, so the Step above lets it start before the
    // pointer reaches it.
    back->OnPointerEnter();
    EXPECT_TRUE(Label(back));
    EXPECT_TRUE(back->IsHovered());
    back->OnPointerExit();
    EXPECT_FALSE(Label(back));
}

}  // namespace
}  // namespace orvana
