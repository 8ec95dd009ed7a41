// The instruction pages' two-gesture rule, the sensor check's result in the chosen language, and
// the input relay.
#include "src/vr_mode/bluetooth_settings.h"

#include <string>

#include "engine/services/services.h"
#include "engine/services/system_settings.h"
#include "src/localization/text_localization_manager.h"
#include "src/vr_mode/sensor_checker.h"
#include "src/widgets/indexed_pagination.h"
#include "tests/vr_mode/vr_mode_fixture.h"

namespace orvana {
namespace {

using testing::VrModeTest;

TEST_F(VrModeTest, LastInstructionPageOpensTheSettingsOnTheSecondForwardGesture) {
    auto settings_service = std::make_unique<engine::HeadlessSystemSettings>();
    // The service is moved away on the next line, so this pointer is kept to read its counter. It
    // is valid until the service is replaced at the end.
    engine::HeadlessSystemSettings* opened = settings_service.get();
    engine::Services::SetSettings(std::move(settings_service));

    engine::GameObject* pages = world.CreateGameObject("Bluetooth Pages");
    auto* pagination = pages->AddComponent<Pagination>();
    // Three circles stand for three pages, numbered from 0, so page 2 is the last.
    for (int i = 0; i < 3; ++i)
        pagination->paginationCircles.emplace_back(
            world.CreateGameObject("Dot", &pages->GetTransform())->AddComponent<engine::Image>());
    BluetoothSettings* settings = nullptr;
    {
        // The pagination is assigned while the scope is still open, so the component has it by the
        // time the build is finished.
        engine::World::BuildScope build(world);
        settings = pages->AddComponent<BluetoothSettings>();
        settings->pagination = pagination;
    }
    int closed = 0;
    settings->onCloseBluetoothSetting.AddListener([&] { ++closed; });

    pagination->SetPage(1);
    settings->TryToOpenBluetoothSettings();
    EXPECT_FALSE(settings->receiveInput) << "only on the last page";
    pagination->SetPage(2);
    // The first gesture on the last page only arms: neither the system settings nor the close
    // event may follow yet.
    settings->TryToOpenBluetoothSettings();
    EXPECT_EQ(opened->BluetoothOpened(), 0);
    EXPECT_EQ(closed, 0);
    settings->TryToOpenBluetoothSettings();
    EXPECT_EQ(opened->BluetoothOpened(), 1);
    EXPECT_EQ(closed, 1);
    // The second gesture opens, closes and also turns back to the first page, which the backward
    // gesture below relies on.
    EXPECT_EQ(pagination->GetPage(), 0);

    // On the first page the backward gesture closes on its second use, then stays armed.
    settings->CloseBluetoothSettingWithSwipe();
    // The arming by the forward gestures has been used up; otherwise this first backward gesture
    // would already close.
    EXPECT_EQ(closed, 1);
    settings->CloseBluetoothSettingWithSwipe();
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(settings->receiveInput);
    engine::Services::SetSettings(nullptr);
}

TEST_F(VrModeTest, MissingGyroscopeIsMarkedAndReportedInTheChosenLanguage) {
    // Tables are loaded first, then handed to the manager, and the language is chosen before
    // Translate, so the checker finds Indonesian texts when it asks for them.
    LoadSharedTranslationTables(std::string(ORVANA_SOURCE_DIR) + "/data/localization");
    auto* manager = world.CreateGameObject("Localization")->AddComponent<TextLocalizationManager>();
    manager->PopulateTextComponent(SharedTranslationTables());
    manager->SetLanguage(Language::Indonesian);
    manager->Translate();
    // The first argument is the gyroscope, although its line in the checklist is the second, index
    // 1.
    world.GetInput().SetSensorSupport(false, true, true);

    // Two empty textures are enough, because the marks are compared by pointer and not by picture.
    auto available = std::make_shared<engine::Texture>();
    auto unavailable = std::make_shared<engine::Texture>();
    engine::GameObject* panel = world.CreateGameObject("Sensor Check");
    auto* checker = panel->AddComponent<SensorChecker>();
    checker->availableSprite = available;
    checker->unavailableSprite = unavailable;
    for (int i = 0; i < 3; ++i) {
        checker->checklistTexts.emplace_back(
            world.CreateGameObject("Line", &panel->GetTransform())->AddComponent<engine::Text>());
        checker->checklistAvailabilities.emplace_back(
            world.CreateGameObject("Mark", &panel->GetTransform())->AddComponent<engine::Image>());
    }
    checker->sensorResult = world.CreateGameObject("Result")->AddComponent<engine::Text>();
    checker->checklistProgress = world.CreateGameObject("Progress")->AddComponent<engine::Slider>();
    bool complete = false;
    checker->onCheckComplete.AddListener([&] { complete = true; });
    // The first frame already fills in names and marks, but the marks stay hidden until the check
    // reveals them.
    Frames();

    EXPECT_EQ(checker->checklistTexts[1]->GetText(), "Gyroscope");
    EXPECT_EQ(checker->checklistAvailabilities[1]->sprite, unavailable);
    EXPECT_EQ(checker->checklistAvailabilities[0]->sprite, available);
    EXPECT_FALSE(checker->checklistAvailabilities[1]->GetGameObject().ActiveSelf());

    checker->CheckSensor();
    Frames();
    EXPECT_EQ(checker->sensorResult->GetText(), "Memeriksa sensor gerak");
    // Four seconds, 240 frames, leave time for the whole check to run through its lines.
    Frames(60 * 4);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(checker->checklistAvailabilities[2]->GetGameObject().ActiveSelf());
    // Progress counts checked lines, not available ones, so it is full even with a sensor missing.
    // The closing text is what reports the missing one.
    EXPECT_FLOAT_EQ(checker->checklistProgress->Value(), 1);
    EXPECT_EQ(checker->sensorResult->GetText(), "Beberapa sensor tidak tersedia");
}

TEST_F(VrModeTest, BackKeyAndSwipesAreRelayedInOrder) {
    auto* relay = world.CreateGameObject("Input")->AddComponent<InputManager>();
    std::string order;
    relay->onBackButtonDown.AddListener([&] { order += "back "; });
    relay->onSwipeLeft.AddListener([&] { order += "left "; });
    relay->onSwipeDown.AddListener([&] { order += "down "; });
    // The input arrives as down, left, back, but is relayed as back, left, down: the order is the
    // relay's own, not that of arrival.
    world.GetInput().ReportSwipe(engine::SwipeDirection::Down);
    world.GetInput().ReportSwipe(engine::SwipeDirection::Left);
    world.GetInput().PressKey("escape");
    Frames();
    // The second frame shows that nothing is relayed twice.
    Frames();
    EXPECT_EQ(order, "back left down ");
}

}  // namespace
}  // namespace orvana
