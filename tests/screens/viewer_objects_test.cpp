// The viewer screen's object menus as composed: the context menu on the player with its three
// options, and the ground menu's items, labels and share link.
#include "src/screens/viewer_objects.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "engine/physics/collider.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/shown_ui.h"
#include "src/app_shell/exit_application_menu_item.h"
#include "src/app_shell/ground_menu_leaves.h"
#include "src/localization/text_localization_manager.h"
#include "src/scene_entry/shared_link.h"
#include "src/scene_runtime/object_context_menu.h"
#include "src/scene_runtime/object_context_options.h"
#include "src/scene_runtime/orvana_object.h"
#include "src/screens/screens.h"
#include "src/screens/viewer_screens.h"
#include "src/viewer_menu/share_content_menu_item.h"
#include "src/viewer_menu/viewer_menu_items.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

// Loads the composed viewer screen afresh for each test, so that a menu opened or an item used up
// in one does not affect the next.
class ViewerObjectsTest : public ::testing::Test {
protected:
    // The screens have to be registered before one can be loaded by name; the two frames let the
    // new objects start.
    void SetUp() override {
        RegisterScreens(world);
        world.LoadScene("SceneLoader");
        world.StepFrames(2);
    }

    // Goes by path from the ground menu, which also reaches items that are switched off while the
    // menu is closed. A missing item gives null, but the menu itself must exist.
    engine::GameObject* Item(std::string_view name) {
        engine::Transform* item = world.Find(ViewerObjectNames::GroundMenu)
                                      ->GetTransform()
                                      .Find("Menu Items/" + std::string(name));
        return item ? &item->GetGameObject() : nullptr;
    }

    // Declared before the world so that it is set up first and outlives it.
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
};

TEST_F(ViewerObjectsTest, ThePlayerCarriesTheContextMenuWithItsThreeOptions) {
    engine::GameObject* player = world.FindWithTag(ViewerObjectNames::Player);
    auto* menu = player->GetComponent<ObjectContextUISelectorResponse>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->ObjectContextUIRoot->Name(), ObjectMenuSettings::ContextCanvas);
    // The options are inactive while the menu is closed, so the search has to include inactive
    // objects.
    auto options =
        menu->RootContextUIContent->GetGameObject().GetComponentsInChildren<ObjectContextOption>(
            true);
    // The options are indexed below, so a wrong number must end the test here; their order is
    // checked along with their types.
    ASSERT_EQ(options.size(), 3u);
    EXPECT_TRUE(dynamic_cast<PickupObject*>(options[0]));
    auto* explode = dynamic_cast<ExplodeObject*>(options[1]);
    ASSERT_TRUE(explode);
    EXPECT_EQ(explode->ExplodeAnimatorParameter, "Explode");
    EXPECT_TRUE(dynamic_cast<PlayObjectDefaultAnimation*>(options[2]));
    // As many frames as the pointer test gives the menu to open, so one that opened by itself
    // would be visible by now.
    world.StepFrames(20);
    EXPECT_FALSE(menu->IsShown()) << "hidden until a tap opens it";
}

TEST_F(ViewerObjectsTest, TheGroundMenuOpensItsItemsWithHiddenLabels) {
    auto* manager = world.FindObjectOfType<GroundMenuAndCanvasManager>();
    ASSERT_NE(manager, nullptr);
    auto* main = manager->mainMenuItem->GetComponent<MainMenuItem>();
    ASSERT_NE(main, nullptr);
    const char* items[] = {"Back", "Gallery", "VR Mode", "Assessment", "Share", "Exit Application"};
    for (const char* name : items) {
        ASSERT_NE(Item(name), nullptr) << name;
        EXPECT_FALSE(Item(name)->ActiveSelf()) << name;
    }
    main->GetGameObject().GetComponent<engine::Button>()->Click();
    world.StepFrames(1);
    for (const char* name : items) {
        EXPECT_TRUE(Item(name)->ActiveInHierarchy()) << name;
        auto* item = Item(name)->GetComponent<GroundMenuItem>();
        // The label's component is disabled while its item is active, so the icon appears without
        // its caption.
        EXPECT_FALSE(item->popupTextComponent->Enabled()) << name;
    }
    EXPECT_TRUE(Item("VR Mode")->GetComponent<ToggleVRModeMenuItem>()->closeMenuAfterClicked);
    EXPECT_TRUE(Item("Exit Application")->GetComponent<ExitApplicationMenuItem>());

    // Back closes the menu: the items go and the main item stands there again to reopen it.
    Item("Back")->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(main->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Item("Share")->ActiveSelf());
}

TEST_F(ViewerObjectsTest, LeavingItemsWaitForTheStatisticsWhenTheScreenHasThem) {
    auto* manager = world.FindObjectOfType<GroundMenuAndCanvasManager>();
    int asked = 0;
    manager->OnLeaveRequested.AddListener([&] { ++asked; });
    engine::Event<> posted;
    auto* gallery = Item("Gallery")->GetComponent<GoToGalleryMenuItem>();
    // From here on the item asks the manager before leaving and goes when posted is invoked; both
    // are handed over as pointers and must outlive the click.
    gallery->SetSceneDataCreated(manager, &posted);
    // The menu has to be open first, because the Gallery item is inactive until then.
    manager->mainMenuItem->GetComponent<engine::Button>()->Click();
    world.StepFrames(1);
    ASSERT_TRUE(Item("Gallery")->GetComponent<engine::Button>()->Click());
    world.StepFrames(1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(world.ActiveScreen(), "SceneLoader") << "waits for the post";
    posted.Invoke();
    world.StepFrames(1);
    // The click alone left the screen as it was, so it is the event that sets off the change.
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
}

TEST_F(ViewerObjectsTest, ShareHandsOutTheSceneLinkOnce) {
    engine::PlayerPrefs::SetString("CurrentSceneAuthorID", "sari-wulandari");
    engine::PlayerPrefs::SetString("CurrentSceneName", "Sistem Tata Surya");
    engine::PlayerPrefs::SetString("CurrentSceneAuthorName", "Sari Wulandari");
    std::vector<std::string> links;
    // The event is shared by all items and the listener writes to a local vector, so it is removed
    // before the checks, where a failed ASSERT would return early.
    auto id = ShareContentMenuItem::Shared().AddListener(
        [&](const std::string& link) { links.push_back(link); });
    auto* share = Item("Share")->GetComponent<ShareContentMenuItem>();
    // Called directly and not through the button, so the second call is not stopped by a disabled
    // button and the item itself must refuse it.
    share->OnClick();
    share->OnClick();
    ShareContentMenuItem::Shared().RemoveListener(id);
    ASSERT_EQ(links.size(), 1u);
    auto parsed = ParseSharedLink(links[0]);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->sceneName, "Sistem Tata Surya");
    EXPECT_EQ(parsed->authorName, "Sari Wulandari");
    EXPECT_FALSE(share->button->interactable);
}

// Where the composed screen draws `control`: its pixel on the pointer's view and its world point.
std::pair<engine::Vector2, engine::Vector3> DrawnAt(engine::World& world,
                                                    const engine::GameObject& control) {
    const engine::ViewCamera view = engine::PointerView(world);
    // Starts as zeros and is returned so if the control is not among the shown elements; callers
    // make sure that it is visible first.
    std::pair<engine::Vector2, engine::Vector3> at{};
    engine::ForEachShownElement(world, view.width, view.height, [&](const auto& element) {
        if (element.object != &control)
            return;
        // The layout is in the canvas's own units; the canvas matrix takes its centre into the
        // world, and the view takes that point to a pixel.
        const engine::Vector2 centre = element.layout.Center();
        at.second =
            engine::Vector3(engine::WorldCanvasMatrix(*element.canvas) * glm::vec4(centre, 0, 1));
        // A point the view cannot project becomes -1, -1, a pixel outside the screen.
        at.first = view.PixelOf(at.second).value_or(engine::Vector2{-1, -1});
    });
    return at;
}

// The primary action down for a frame and up the next; a finger at `pixel` unless in the headset.
void Press(engine::World& world, std::optional<engine::Vector2> pixel) {
    engine::Input& input = world.GetInput();
    // Without a pixel neither pointer nor touch is set, which leaves the button alone to act on
    // whatever is gazed at.
    if (pixel) {
        input.SetPointerPosition(*pixel);
        input.SetTouches({{0, *pixel, {0, 0}, engine::Touch::Phase::Began}});
    }
    // A finger sets both the touch and the primary action, as one press reported in two ways; the
    // caller checks that it counts once.
    input.SetPrimaryPressed(true);
    // Down and up each get a frame of their own, since input changed twice before a single step
    // would show its last state alone.
    world.Step();
    input.SetTouches({});
    input.SetPrimaryPressed(false);
    world.Step();
}

TEST(ViewerObjectsPointerTest, PickUpIsPressedByAFingerOnItOrByTheHeadsetsButtonAsItIsGazedAt) {
    for (bool headset : {false, true}) {
        SCOPED_TRACE(headset ? "headset" : "flat");
        // The device state is static, so each pass starts from none loaded, whatever ran before.
        engine::VrDevice::Reset();
        if (headset) {
            engine::VrDevice::LoadDeviceByName("cardboard");
            engine::VrDevice::Advance();
            engine::VrDevice::SetEnabled(true);
        }
        // Made after the device is set up, so the screen is composed and started in the mode under
        // test.
        testing::LoadTestEnvironment env;
        testing::TestWorld world;
        RegisterScreens(world);
        world.LoadScene("SceneLoader");
        world.StepFrames(2);
        world.GetInput().SetScreenSize(1280, 720);
        // A pickable planet straight ahead; its menu opens as a tap on it would open it.
        engine::GameObject* planet = world.CreateGameObject("Earth(Clone)");
        planet->GetTransform().SetPosition({0, 1.6f, 4});
        planet->AddComponent<engine::BoxCollider>();
        planet->AddComponent<OrvanaObject>()->ObjectName = "Earth";
        planet->AddComponent<PickupInteraction>();
        auto* menu = world.FindWithTag(ViewerObjectNames::Player)
                         ->GetComponent<ObjectContextUISelectorResponse>();
        menu->OnSelect(&planet->GetTransform());
        // Gives the menu time to open fully; the button is measured and pressed after that.
        world.StepFrames(20);
        ASSERT_TRUE(menu->IsShown());
        auto* pickup = world.FindObjectOfType<PickupObject>();
        engine::GameObject& control = pickup->pickupButton->GetGameObject();
        const auto [pixel, point] = DrawnAt(world, control);
        // The gaze is the camera's direction, so the camera is turned to the button and given a
        // frame to find it before the press.
        if (headset) {
            world.FindWithTag("MainCamera")->GetTransform().LookAt(point);
            world.StepFrames(1);
            Press(world, std::nullopt);
        } else {
            Press(world, pixel);
        }
        EXPECT_EQ(pickup->HeldObject(), planet);
        EXPECT_EQ(planet->GetComponent<PickupInteraction>()->PickupTimes, 1) << "once, not twice";
        EXPECT_FALSE(menu->MenuGroup()->interactable) << "the menu hides";
    }
    // Leaves no headset loaded for the tests that run after this one.
    engine::VrDevice::Reset();
}

}  // namespace
}  // namespace orvana
