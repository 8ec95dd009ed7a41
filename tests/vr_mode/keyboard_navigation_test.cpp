// Keyboard access: Tab and Shift+Tab walk over the active, interactable buttons and toggles and
// the responding interactions; Enter activates the focused one.
#include "src/vr_mode/keyboard_navigation.h"

#include "engine/ui/event_system.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"
#include "tests/vr_mode/vr_mode_fixture.h"

namespace orvana {
namespace {

using testing::VrModeTest;

// Presses keys in a small scene and watches where the focus goes and what Enter sets off. The
// scene mixes controls that can act with a disabled button, a hidden one and an interaction that
// records who activated it. The focus is read from the event system after each key, and each step
// starts from the focus the one before left, so the order of the presses matters.
class CountingInteraction : public InteractionObject {
public:
    void OnGazed(Player* gazedBy) override {
        by = gazedBy;
        ++gazed;
    }
    int gazed = 0;
    Player* by = nullptr;
};

TEST_F(VrModeTest, TabWalksTheControlsAndEnterActivatesTheFocusedOne) {
    auto* navigation = world.CreateGameObject("Input")->AddComponent<KeyboardNavigation>();
    auto* first = world.CreateGameObject("First")->AddComponent<engine::Button>();
    auto* off = world.CreateGameObject("Off")->AddComponent<engine::Button>();
    // Placed between two usable controls, so that the walk has to step over it.
    off->interactable = false;
    auto* toggle = world.CreateGameObject("Toggle")->AddComponent<engine::Toggle>();
    auto* hidden = world.CreateGameObject("Hidden")->AddComponent<engine::Button>();
    hidden->GetGameObject().SetActive(false);
    auto* portal = world.CreateGameObject("Portal")->AddComponent<CountingInteraction>();
    engine::GameObject* player_object = world.CreateGameObject("Player");
    // The interaction is expected to receive this tagged object's Player, although no key press
    // names it.
    player_object->SetTag("Player");
    auto* scene_player = player_object->AddComponent<Player>();
    int clicks = 0;
    first->onClick.AddListener([&] { ++clicks; });

    auto press = [&](const char* key) {
        // The key is handled in the frame that follows, so every press runs one before anything is
        // checked.
        world.GetInput().PressKey(key);
        Frames();
    };
    auto focused = [&] {
        return engine::EventSystem::Current(world)->currentSelectedGameObject.Get();
    };
    press("tab");
    EXPECT_EQ(focused(), &first->GetGameObject());
    press("return");
    EXPECT_EQ(clicks, 1);
    press("tab");
    EXPECT_EQ(focused(), &toggle->GetGameObject()) << "a control that cannot act is passed";
    press("return");
    EXPECT_TRUE(toggle->IsOn());
    press("tab");
    EXPECT_EQ(focused(), &portal->GetGameObject()) << "a hidden control is passed";
    press("return");
    EXPECT_EQ(portal->gazed, 1);
    EXPECT_EQ(portal->by, scene_player) << "activated on behalf of the scene's player";
    // Only the interaction is switched off; its object stays active in the scene.
    portal->IsActive = false;
    press("tab");
    EXPECT_EQ(focused(), &first->GetGameObject()) << "round again, past the resting interaction";
    // Going back from the first control wraps round to the end, and there the resting portal is
    // passed again.
    press("shift+tab");
    EXPECT_EQ(focused(), &toggle->GetGameObject());
    (void)navigation;
}

}  // namespace
}  // namespace orvana
