// The sign-in screen's device pieces as composed: the mode tiles mark and store the chosen mode,
// the instruction pages show one step at a time, turn a card's width under a drag or a button and
// open the Bluetooth settings on the second forward press of the last page, and the sensor check
// ends with its result line.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/services/bluetooth_adapter.h"
#include "engine/services/services.h"
#include "engine/services/system_settings.h"
#include "engine/services/vr_device.h"
#include "engine/ui/ui_layout.h"
#include "src/account/android_sign_in_caller.h"
#include "src/screens/account_devices.h"
#include "src/screens/account_screens.h"
#include "src/screens/screens.h"
#include "src/vr_mode/sensor_checker.h"
#include "src/widgets/page_swiper.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

using engine::PlayerPrefs;
using Names = DashboardDeviceNames;

constexpr const char* kAdapterMark =
    "Bluetooth Panel/Card/Bluetooth Pages/Bluetooth Page 3/Bluetooth Adapter/Bluetooth Adapter "
    "Mark";

class DashboardDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = std::make_unique<engine::HeadlessSystemSettings>();
        opened = settings.get();
        engine::Services::SetSettings(std::move(settings));
        auto adapter = std::make_unique<engine::HeadlessBluetoothAdapter>();
        bluetooth = adapter.get();
        engine::Services::SetBluetooth(std::move(adapter));
        // A student who chose the language before: the screen opens on its cards.
        PlayerPrefs::SetString(PrefsKey::LanguageSetting, "English");
        RegisterScreens(world);
    }
    void TearDown() override {
        engine::Services::SetSettings(nullptr);
        engine::Services::SetBluetooth(nullptr);
        engine::VrDevice::Reset();
    }
    // The sign-in screen with its mode panel shown (offline, so no sign-in is needed).
    void OpenModePanel() {
        world.LoadScene("Dashboard");
        world.StepFrames(2);
        caller = world.FindObjectOfType<AndroidSignInCaller>();
        ASSERT_NE(caller, nullptr);
        caller->DoOfflineSignIn();
        world.StepFrames(1);
    }
    // Presses the shown button; `frames` run after it.
    void Click(std::string_view name, int frames = 1) {
        engine::GameObject* object = world.Find(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->GetComponent<engine::Button>()->Click()) << name;
        world.StepFrames(frames);
    }
    // A composed object, shown or not, by its path under the sign-in screen's canvas.
    engine::GameObject* Composed(const std::string& path) {
        engine::Transform* found = world.Find("Dashboard Canvas")->GetTransform().Find(path);
        return found ? &found->GetGameObject() : nullptr;
    }
    bool Shown(std::string_view name) {
        engine::GameObject* object = world.Find(name);
        return object && object->ActiveInHierarchy();
    }
    engine::Toggle* Tile(std::string_view name) {
        return world.Find(name)->GetComponent<engine::Toggle>();
    }

    // Members are built in this order and destroyed in reverse, so the environment is in place
    // before the world exists and is still there while the world is torn down.
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
    engine::HeadlessSystemSettings* opened = nullptr;
    engine::HeadlessBluetoothAdapter* bluetooth = nullptr;
    AndroidSignInCaller* caller = nullptr;
};

TEST_F(DashboardDevicesTest, ATileMarksItsModeAndStoresItOnTheWayToTheGallery) {
    struct Case {
        std::string_view tile;
        const char* loader;
        const char* device;
        bool nonGyro;
    };
    const std::vector<std::string_view> tiles = {DashboardObjectNames::VrModeButton,
                                                 DashboardObjectNames::GyroModeButton,
                                                 DashboardObjectNames::TouchModeButton};
    for (const Case& c :
         {Case{DashboardObjectNames::VrModeButton, "VRSceneLoader", "cardboard", false},
          Case{DashboardObjectNames::GyroModeButton, "SceneLoader360", "", false},
          Case{DashboardObjectNames::TouchModeButton, "SceneLoaderNonGyro", "", true}}) {
        SCOPED_TRACE(std::string(c.tile));
        OpenModePanel();
        Click(c.tile, 0);
        for (std::string_view other : tiles) {
            engine::Toggle* toggle = Tile(other);
            EXPECT_EQ(toggle->IsOn(), other == c.tile) << other;
            for (const char* part : {"Mark", "Accent"}) {
                auto look = [&](std::string_view tile) {
                    return world.Find(tile)
                        ->GetTransform()
                        .Find(part)
                        ->GetGameObject()
                        .GetComponent<engine::Image>()
                        ->sprite;
                };
                EXPECT_EQ(look(other) == look(c.tile), other == c.tile)
                    << part << ": only the chosen tile shows the chosen look";
            }
        }
        // The headset modes wait for the phone to turn; the touch mode goes on at once.
        world.StepFrames(4);
        EXPECT_EQ(world.ActiveScreen(), c.nonGyro ? "Gallery" : "Dashboard");
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader), c.loader);
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentVRDevice), c.device);
        EXPECT_EQ(PlayerPrefs::GetBool(PrefsKey::CurrentNonGyro), c.nonGyro);
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentGalleryScene), "Gallery New");
    }
}

TEST_F(DashboardDevicesTest, ATapOnATileChoosesItsMode) {
    OpenModePanel();
    world.GetInput().SetScreenSize(1920, 1080);
    // The gyroscope tile waits for the phone to turn, so the screen stays to be looked at.
    engine::GameObject* tile = world.Find(DashboardObjectNames::GyroModeButton);
    ASSERT_NE(tile, nullptr);
    const engine::Vector2 at =
        engine::CanvasRectOf(*tile->GetComponent<engine::RectTransform>(), 1920, 1080).Center();
    world.GetInput().SetPointerPosition(at);
    world.GetInput().SetTouches({{0, at, {0, 0}, engine::Touch::Phase::Began}});
    world.GetInput().SetPrimaryPressed(true);
    world.StepFrames(1);
    world.GetInput().SetTouches({});
    world.GetInput().SetPrimaryPressed(false);
    world.StepFrames(1);
    EXPECT_TRUE(Tile(DashboardObjectNames::GyroModeButton)->IsOn());
}

TEST_F(DashboardDevicesTest, TheModeUsedLastIsMarkedWhenTheScreenOpens) {
    // The preference is written before the panel opens, since the test is about what the screen
    // picks up from storage while opening. No tile is pressed here.
    PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "SceneLoader360");
    OpenModePanel();
    EXPECT_TRUE(Tile(DashboardObjectNames::GyroModeButton)->IsOn());
    EXPECT_FALSE(Tile(DashboardObjectNames::VrModeButton)->IsOn());
    EXPECT_EQ(caller->sceneLoader, "SceneLoader360") << "the marked mode is the caller's choice";
}

TEST_F(DashboardDevicesTest, TheInstructionPagesStepThroughAndOpenTheSettingsFromTheLastPage) {
    // The adapter is switched on before the instructions open, because the mark on page 3 is
    // already checked while page 1 is showing.
    bluetooth->SetEnabled(true);
    OpenModePanel();
    Click(Names::BluetoothButton);
    ASSERT_TRUE(Shown(Names::BluetoothPanel));
    // Collecting the numbers of all shown pages checks two things at once: the right page is
    // visible and the others are not. If page 1 stayed up after a step, the result would be {1, 2}
    // instead of {2}.
    auto shown_pages = [&] {
        std::vector<int> pages;
        for (int page = 1; page <= 3; ++page) {
            if (Shown("Bluetooth Page " + std::to_string(page)))
                pages.push_back(page);
        }
        return pages;
    };
    EXPECT_EQ(shown_pages(), std::vector<int>{1});
    const auto* checker = world.FindObjectOfType<SensorChecker>();
    EXPECT_EQ(Composed(kAdapterMark)->GetComponent<engine::Image>()->sprite,
              checker->availableSprite)
        << "the adapter is on";

    Click(Names::BluetoothNext);
    EXPECT_EQ(shown_pages(), std::vector<int>{2});
    Click(Names::BluetoothNext);
    EXPECT_EQ(shown_pages(), std::vector<int>{3});
    EXPECT_EQ(opened->BluetoothOpened(), 0) << "arriving on the last page opens nothing";
    Click(Names::BluetoothNext);
    EXPECT_EQ(opened->BluetoothOpened(), 1);
    EXPECT_FALSE(Shown(Names::BluetoothPanel));

    // Opened again, the pages start over; Back on the first page closes on its second press.
    bluetooth->SetEnabled(false);
    Click(Names::BluetoothButton);
    EXPECT_EQ(shown_pages(), std::vector<int>{1});
    // The adapter was switched off between the two openings, so this shows that the mark is set
    // anew when the panel opens and does not keep the earlier state.
    EXPECT_EQ(Composed(kAdapterMark)->GetComponent<engine::Image>()->sprite,
              checker->unavailableSprite);
    // Next leads to page 2, the first Back returns to page 1, and the second Back closes the
    // panel. The count of opened settings stays at 1, so closing this way does not open them.
    Click(Names::BluetoothNext);
    Click(Names::BluetoothBack);
    EXPECT_EQ(shown_pages(), std::vector<int>{1});
    Click(Names::BluetoothBack);
    EXPECT_FALSE(Shown(Names::BluetoothPanel));
    EXPECT_EQ(opened->BluetoothOpened(), 1);
}

// At 1920 x 1080 (the layout at 3/2) a page is 760 units, 1140 pixels: the strip is drawn where it
// moves, follows the finger, and rests with the shown page on the card whatever turned it.
TEST_F(DashboardDevicesTest, TheInstructionPagesTurnACardWidthAndReopenAtRest) {
    constexpr float kWidth = 1920, kHeight = 1080;
    world.GetInput().SetScreenSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    OpenModePanel();
    Click(Names::BluetoothButton);
    auto* strip = world.Find("Bluetooth Pages")->GetComponent<PageSwiper>();
    const engine::Vector3 rest = strip->GetTransform().Position();
    const float row = strip->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    const float card_x =
        engine::CanvasRectOf(
            *Composed("Bluetooth Panel/Card")->GetComponent<engine::RectTransform>(), kWidth,
            kHeight)
            .Center()
            .x;
    auto drawn = [&](engine::GameObject* object) {
        return engine::CanvasRectOf(*object->GetComponent<engine::RectTransform>(), kWidth, kHeight)
            .Center()
            .x;
    };
    // The shown page's distance from the card's middle, in pixels; the strip's position must
    // have moved as far as it is drawn.
    auto shown_page_offset = [&](int page) {
        engine::GameObject* shown = world.Find("Bluetooth Page " + std::to_string(page));
        EXPECT_TRUE(shown && shown->ActiveInHierarchy()) << "page " << page;
        if (!shown)
            return 1e9f;
        const float strip_moved = drawn(&strip->GetGameObject()) - card_x;
        EXPECT_NEAR(strip->GetTransform().Position().x - rest.x, strip_moved, 0.5f)
            << "the strip's position and its drawing agree";
        EXPECT_EQ(strip->GetComponent<engine::RectTransform>()->anchoredPosition.y, row)
            << "the strip keeps its row";
        if (const auto* group = shown->GetComponent<engine::CanvasGroup>()) {
            EXPECT_EQ(group->alpha, 1) << "a page at rest is drawn whole";
        }
        return drawn(shown) - card_x;
    };
    // The platform reports a long drag as a swipe as well, as a phone does.
    auto drag = [&](float pixels, int frames) {
        if (std::abs(pixels) >= 300)
            world.GetInput().ReportSwipe(pixels > 0 ? engine::SwipeDirection::Left
                                                    : engine::SwipeDirection::Right);
        engine::PointerEventData data;
        data.pressPosition = {1200, 540};
        data.position = {1200 - pixels, 540};
        const float before = drawn(&strip->GetGameObject());
        engine::GameObject* dragged = nullptr;
        for (std::size_t i = 0; i < strip->GetTransform().ChildCount(); ++i) {
            if (engine::GameObject& page = strip->GetTransform().GetChild(i)->GetGameObject();
                page.ActiveSelf())
                dragged = &page;
        }
        ASSERT_NE(dragged, nullptr);
        strip->OnDrag(data);
        EXPECT_NEAR(drawn(&strip->GetGameObject()) - before, -pixels, 0.5f)
            << "the page follows the finger";
        if (std::abs(pixels) >= 300) {
            const auto* group = dragged->GetComponent<engine::CanvasGroup>();
            EXPECT_TRUE(group && group->alpha < 0.5f) << "a page far from the middle fades";
        }
        strip->OnEndDrag(data);
        world.StepFrames(frames);
    };
    struct Turn {
        const char* what;
        float drag;  // pixels to the left; 0 for a button
        std::string_view button;
        int page;
    };
    for (const Turn& turn :
         {Turn{"drag left", 400, {}, 2}, Turn{"Next", 0, Names::BluetoothNext, 3},
          Turn{"Back", 0, Names::BluetoothBack, 2}, Turn{"a short drag snaps back", 150, {}, 2},
          Turn{"drag right", -400, {}, 1}}) {
        SCOPED_TRACE(turn.what);
        if (turn.button.empty())
            drag(turn.drag, 60);
        else
            Click(turn.button);
        EXPECT_FALSE(strip->IsMoving());
        EXPECT_NEAR(shown_page_offset(turn.page), 0, 0.5f);
    }

    // Closed half-way through a snap, the pages open again on the first page, at rest.
    drag(400, 5);
    ASSERT_TRUE(strip->IsMoving());
    Click(Names::BluetoothClose);
    EXPECT_FALSE(Shown(Names::BluetoothPanel));
    Click(Names::BluetoothButton, 30);
    EXPECT_FALSE(strip->IsMoving());
    EXPECT_NEAR(shown_page_offset(1), 0, 0.5f);
}

TEST_F(DashboardDevicesTest, TheSensorCheckEndsWithItsResultAndMarksTouchModeWithoutAGyroscope) {
    struct Case {
        bool gyroscope;
        const char* result;
    };
    for (const Case& c :
         {Case{false, "Some sensors are missing"}, Case{true, "All sensors are working"}}) {
        SCOPED_TRACE(c.result);
        // Both cases start from the stored VR mode, whatever the case before left behind. A marked
        // touch tile at the end must therefore come from the check itself.
        PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "VRSceneLoader");
        // Only the first argument changes between the cases, so the gyroscope alone decides
        // between the two result lines.
        world.GetInput().SetSensorSupport(c.gyroscope, true, true);
        OpenModePanel();
        Click(Names::SensorCheckButton);
        ASSERT_TRUE(Shown(Names::SensorCheckPanel));
        const auto* result = world.Find(Names::SensorResult)->GetComponent<engine::Text>();
        EXPECT_EQ(result->GetText(), "Checking motion sensors");
        EXPECT_FALSE(Shown("Sensor Mark 1")) << "the marks show one by one";
        // One frame after the press the first mark is still hidden; these 240 frames give the
        // check time to show its marks and reach its result line.
        world.StepFrames(60 * 4);
        EXPECT_EQ(result->GetText(), c.result);
        EXPECT_EQ(world.Find("Sensor Name 2")->GetComponent<engine::Text>()->GetText(),
                  "Gyroscope");
        EXPECT_TRUE(Shown("Sensor Mark 3"));
        EXPECT_FALSE(Shown(Names::SensorProgress)) << "the bar goes once the check is done";
        // The check moves the mark to the touch tile only when the gyroscope is missing. With
        // every sensor present the touch tile stays unmarked.
        EXPECT_EQ(Tile(DashboardObjectNames::TouchModeButton)->IsOn(), !c.gyroscope);
        EXPECT_EQ(world.ActiveScreen(), "Dashboard") << "marking a mode does not go on";

        // A second check shows the bar again.
        Click(Names::SensorCheckButton);
        EXPECT_TRUE(Shown(Names::SensorProgress));
        Click(Names::SensorCheckClose);
        EXPECT_FALSE(Shown(Names::SensorCheckPanel));
    }
}

}  // namespace
}  // namespace orvana
