// The sign-in screen's device pieces. A mode tile is a toggle of one group (its background shows
// whether it is the chosen mode) and a button: a tap chooses the mode and goes on to the gallery.
// The instruction pages are one page at a time, following the dot indicator; the sensor check
// fills its lines one by one and, on a device without a gyroscope, marks the touch mode.
#include "src/screens/account_devices.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/account/android_sign_in_caller.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_data.h"
#include "src/screens/account_screens.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/ui_composition.h"
#include "src/vr_mode/bluetooth_settings.h"
#include "src/vr_mode/keyboard_navigation.h"
#include "src/vr_mode/sensor_checker.h"
#include "src/vr_mode/vr_mode_switching.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/observed_panel.h"
#include "src/widgets/page_swiper.h"

namespace orvana {
namespace {

using screens::Label;
using screens::Place;
using screens::SolidSprite;
using screens::UiObject;
using Names = DashboardDeviceNames;

// A label whose text follows the screen's language.
engine::Text* DeviceText(engine::World& world, std::string_view name, engine::GameObject& parent,
                         std::string_view source) {
    engine::Text* text = Label(world, name, parent, source);
    text->GetGameObject().AddComponent<RuntimeTextLocalization>();
    return text;
}

engine::Button* DeviceButton(engine::World& world, std::string_view name,
                             engine::GameObject& parent, std::string_view caption,
                             engine::Vector2 at, engine::Vector2 size) {
    engine::GameObject* object = UiObject(world, name, parent);
    object->AddComponent<engine::Image>()->color = {0.22f, 0.26f, 0.34f, 1};
    DeviceText(world, "Label", *object, caption);
    screens::PlaceControl(object, at.x, at.y, size.x, size.y);
    return object->AddComponent<engine::Button>();
}

// A hidden panel over the screen with a dark backdrop, reported to the driver as `reported`.
engine::GameObject* DevicePanel(engine::World& world, std::string_view name,
                                engine::GameObject& canvas, std::string_view reported) {
    engine::GameObject* panel = Place(UiObject(world, name, canvas, false), 0, 0, 1000, 600);
    panel->AddComponent<engine::Image>()->color = {0.08f, 0.1f, 0.16f, 1};
    panel->AddComponent<ObservedPanel>()->panelName = std::string(reported);
    return panel;
}

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* live = object.Get())
        live->SetActive(shown);
}

struct DeviceMode {
    std::string_view name;
    std::string_view caption;
    std::string_view device;
    std::string_view loader;
    bool nonGyro;
};

constexpr DeviceMode kDeviceModes[] = {
    {DashboardObjectNames::VrModeButton, ComposedCaption::HeadsetMode, ViewingMode::HeadsetDevice,
     ViewingMode::Headset, false},
    {DashboardObjectNames::GyroModeButton, ComposedCaption::GyroMode, "", ViewingMode::Gyroscope,
     false},
    {DashboardObjectNames::TouchModeButton, ComposedCaption::TouchMode, "", ViewingMode::NonGyro,
     true},
};

// The three tiles; returns their toggles in the order of kDeviceModes.
std::vector<engine::Toggle*> ComposeModeTiles(engine::World& world, engine::GameObject& modePanel,
                                              AndroidSignInCaller& caller) {
    engine::GameObject* row = Place(UiObject(world, "Mode Toggles", modePanel), 0, 110, 960, 110);
    auto* group = row->AddComponent<engine::ToggleGroup>();
    const auto normal = SolidSprite(60, 66, 84);
    const auto chosen = SolidSprite(38, 120, 220);
    const std::string stored = engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader);
    engine::Handle<AndroidSignInCaller> self(&caller);
    std::vector<engine::Toggle*> toggles;
    float x = -320;
    for (const DeviceMode& mode : kDeviceModes) {
        engine::GameObject* tile = UiObject(world, mode.name, *row);
        auto* background = tile->AddComponent<engine::Image>();
        background->sprite = normal;
        DeviceText(world, "Label", *tile, mode.caption);
        screens::PlaceControl(tile, x, 0, 290, 100);
        x += 320;
        auto* toggle = tile->AddComponent<engine::Toggle>();
        toggle->SetGroup(group);
        auto* look = tile->AddComponent<ToggleViewerMode>();
        look->toggle = toggle;
        look->toggleModels.push_back({background, normal, chosen});
        auto* selected = tile->AddComponent<ViewerModeEvent>();
        engine::Handle<ViewerModeEvent> event(selected);
        toggle->onValueChanged.AddListener([event](bool on) {
            if (event)
                event->OnValueChanged(on);
        });
        selected->onSelected.AddListener([self, mode] {
            if (!self)
                return;
            self->SetLoadVRDevice(std::string(mode.device));
            self->SetSceneLoader(std::string(mode.loader));
            self->SetGallerySceneName("Gallery New");
            self->SetNonGyro(mode.nonGyro);
        });
        engine::Handle<engine::Toggle> choice(toggle);
        tile->AddComponent<engine::Button>()->onClick.AddListener([self, choice] {
            if (choice)
                choice->SetIsOn(true);
            if (self)
                self->TryToSetUpVR();
        });
        toggles.push_back(toggle);
    }
    // The mode used last is the one marked when the screen opens.
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        if (kDeviceModes[i].loader == stored)
            toggles[i]->SetIsOn(true);
    }
    for (engine::Toggle* toggle : toggles)
        toggle->GetGameObject().GetComponent<ToggleViewerMode>()->ToggleValueChanged(
            toggle->IsOn());
    return toggles;
}

// The instruction pages: a strip of pages, one shown at a time by its preparation step, the dot
// indicator whose page is the step, and Back, Next and Close.
void ComposeBluetoothPages(engine::World& world, engine::GameObject& canvas,
                           engine::GameObject& modePanel, AndroidSignInCaller& caller,
                           const std::shared_ptr<const engine::Texture>& on,
                           const std::shared_ptr<const engine::Texture>& off) {
    engine::GameObject* panel =
        DevicePanel(world, Names::BluetoothPanel, canvas, "bluetooth-instructions");
    auto* settings = panel->AddComponent<BluetoothSettings>();
    auto* relay = panel->AddComponent<InputManager>();
    auto* steps = panel->AddComponent<BluetoothPreparationController>();

    engine::GameObject* strip = Place(UiObject(world, "Bluetooth Pages", *panel), 0, 60, 800, 300);
    auto* swiper = strip->AddComponent<PageSwiper>();
    engine::GameObject* dots =
        Place(UiObject(world, "Bluetooth Pagination", *panel), 0, -140, 120, 20);
    auto* pagination = dots->AddComponent<Pagination>();
    swiper->pagination = pagination;
    settings->swiper = swiper;
    settings->pagination = pagination;

    int turn = 0;
    engine::GameObject* last_page = nullptr;
    // The last page's forward gesture opens the Bluetooth settings.
    for (std::string_view text : {ComposedCaption::BluetoothPage1, ComposedCaption::BluetoothPage2,
                                  ComposedCaption::BluetoothPage3}) {
        const std::string number = std::to_string(turn + 1);
        engine::GameObject* page =
            Place(UiObject(world, "Bluetooth Page " + number, *strip, false), 0, 0, 800, 300);
        Place(&DeviceText(world, "Text", *page, text)->GetGameObject(), 0, 40, 760, 120);
        auto* observer = page->AddComponent<BluetoothPreparationObserver>();
        observer->turnIndex = turn;
        engine::Handle<engine::GameObject> shown(page);
        observer->onMyTurn.AddListener([shown] { SetShown(shown, true); });
        observer->onNotMyTurn.AddListener([shown] { SetShown(shown, false); });
        engine::Handle<BluetoothPreparationObserver> watcher(observer);
        steps->onIndexChanged.AddListener([watcher](std::int32_t index) {
            if (watcher)
                watcher->OnIndexUpdated(index);
        });
        auto* dot = Place(UiObject(world, "Dot " + number, *dots), -40.0f + 40.0f * turn, 0, 16, 16)
                        ->AddComponent<engine::Image>();
        pagination->paginationCircles.emplace_back(dot);
        last_page = page;
        ++turn;
    }
    // The last page shows whether the adapter is on, read each time the pages open.
    Place(&Label(world, "Bluetooth Adapter Label", *last_page, "Bluetooth")->GetGameObject(), -30,
          -80, 200, 40);
    engine::Image* adapter =
        Place(UiObject(world, Names::BluetoothAdapterMark, *last_page), 90, -80, 28, 28)
            ->AddComponent<engine::Image>();

    // The step follows the indicator's page, however it changed (buttons, swipe, closing).
    engine::Handle<BluetoothPreparationController> step(steps);
    pagination->OnPageChanged.AddListener([step](int page) {
        BluetoothPreparationController* live = step.Get();
        while (live && live->index < page)
            live->Next();
        while (live && live->index > page)
            live->Prev();
    });

    engine::Handle<BluetoothSettings> pages(settings);
    engine::Handle<Pagination> dot_pages(pagination);
    auto forward = [pages, dot_pages] {
        if (Pagination* p = dot_pages.Get(); p && p->GetPage() < p->GetPageCount())
            p->SetPage(p->GetPage() + 1);
        if (pages)
            pages->TryToOpenBluetoothSettings();
    };
    auto backward = [pages, dot_pages] {
        if (Pagination* p = dot_pages.Get(); p && p->GetPage() > 0)
            p->SetPage(p->GetPage() - 1);
        if (pages)
            pages->CloseBluetoothSettingWithSwipe();
    };
    DeviceButton(world, Names::BluetoothNext, *panel, ComposedCaption::Next, {250, -220}, {220, 60})
        ->onClick.AddListener(forward);
    DeviceButton(world, Names::BluetoothBack, *panel, ComposedCaption::Back, {-250, -220},
                 {220, 60})
        ->onClick.AddListener(backward);
    relay->onSwipeLeft.AddListener(forward);
    relay->onSwipeRight.AddListener(backward);
    engine::Button* close = DeviceButton(world, Names::BluetoothClose, *panel,
                                         ComposedCaption::Close, {360, 230}, {140, 50});
    close->onClick.AddListener([pages] {
        if (pages)
            pages->CloseBluetoothSetting();
    });

    engine::Handle<engine::GameObject> shown(panel);
    settings->onCloseBluetoothSetting.AddListener([shown] { SetShown(shown, false); });

    engine::Handle<AndroidSignInCaller> self(&caller);
    engine::Handle<engine::Image> adapter_mark(adapter);
    engine::Button* open =
        DeviceButton(world, Names::BluetoothButton, modePanel, ComposedCaption::BluetoothController,
                     {-170, -30}, {300, 60});
    open->onClick.AddListener([shown, dot_pages, step, self, adapter_mark, on, off] {
        SetShown(shown, true);
        if (engine::Image* mark = adapter_mark.Get())
            mark->sprite = self && self->IsBluetoothOn() ? on : off;
        // From no step to the first page's, so that the first page shows.
        if (step)
            step->Reset();
        if (Pagination* p = dot_pages.Get())
            p->SetPage(0);
    });
}

// The sensor check: three lines with their marks, the progress bar (hidden again when the check
// is done), the result line and Close. On a device without a gyroscope the touch mode is marked.
void ComposeSensorCheck(engine::World& world, engine::GameObject& canvas,
                        engine::GameObject& modePanel, engine::Toggle& touchMode,
                        const std::shared_ptr<const engine::Texture>& on,
                        const std::shared_ptr<const engine::Texture>& off) {
    engine::GameObject* panel = DevicePanel(world, Names::SensorCheckPanel, canvas, "sensor-check");
    auto* checker = world.CreateGameObject("Sensor Checker")->AddComponent<SensorChecker>();
    checker->availableSprite = on;
    checker->unavailableSprite = off;
    for (int line = 0; line < 3; ++line) {
        const std::string number = std::to_string(line + 1);
        const float y = 170.0f - 60.0f * line;
        checker->checklistTexts.emplace_back(
            Place(&Label(world, "Sensor Name " + number, *panel, "")->GetGameObject(), -60, y, 300,
                  40)
                ->GetComponent<engine::Text>());
        checker->checklistAvailabilities.emplace_back(
            Place(UiObject(world, "Sensor Mark " + number, *panel), 140, y, 28, 28)
                ->AddComponent<engine::Image>());
    }
    engine::GameObject* bar =
        Place(UiObject(world, Names::SensorProgress, *panel), 0, -20, 500, 16);
    auto* slider = bar->AddComponent<engine::Slider>();
    auto* fill = bar->AddComponent<engine::Image>();
    fill->color = {0.15f, 0.47f, 0.86f, 1};
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0;
    engine::Handle<engine::Image> filled(fill);
    engine::Handle<engine::Slider> range(slider);
    slider->onValueChanged.AddListener([filled, range](float value) {
        if (filled && range && range->maxValue > range->minValue)
            filled->fillAmount = (value - range->minValue) / (range->maxValue - range->minValue);
    });
    checker->checklistProgress = slider;
    auto* bar_switch = panel->AddComponent<SliderToggle>();
    bar_switch->slider = slider;
    checker->sensorResult =
        Place(&Label(world, Names::SensorResult, *panel, "")->GetGameObject(), 0, -100, 800, 40)
            ->GetComponent<engine::Text>();
    panel->GetComponent<ObservedPanel>()->message = checker->sensorResult;

    engine::Handle<SensorChecker> check(checker);
    engine::Handle<SliderToggle> toggle_bar(bar_switch);
    engine::Handle<engine::Toggle> touch(&touchMode);
    checker->onCheckComplete.AddListener([check, toggle_bar] {
        if (toggle_bar)
            toggle_bar->Toggle();
        if (check)
            check->CheckGyro();
    });
    checker->onGyroNonAvailable.AddListener([touch] {
        if (touch)
            touch->SetIsOn(true);
    });

    engine::Handle<engine::GameObject> shown(panel);
    engine::Handle<engine::GameObject> bar_object(bar);
    engine::Button* open = DeviceButton(world, Names::SensorCheckButton, modePanel,
                                        ComposedCaption::CheckMotionSensors, {170, -30}, {300, 60});
    open->onClick.AddListener([shown, bar_object, toggle_bar, check] {
        SetShown(shown, true);
        if (engine::GameObject* b = bar_object.Get(); b && !b->ActiveSelf() && toggle_bar)
            toggle_bar->Toggle();
        if (check)
            check->CheckSensor();
    });
    engine::Button* close = DeviceButton(world, Names::SensorCheckClose, *panel,
                                         ComposedCaption::Close, {0, -200}, {220, 60});
    close->onClick.AddListener([shown] { SetShown(shown, false); });
}

}  // namespace

void ComposeDashboardDevices(engine::World& world, engine::GameObject& canvas,
                             engine::GameObject& modePanel, AndroidSignInCaller& caller) {
    // The screen's canvas is bent like every curved canvas of the viewer.
    canvas.AddComponent<CurvedCanvas>();
    canvas.AddComponent<CurvedCanvasAngleController>();
    world.CreateGameObject("Keyboard Navigation")->AddComponent<KeyboardNavigation>();

    const auto available = SolidSprite(46, 170, 90);
    const auto unavailable = SolidSprite(200, 60, 50);
    std::vector<engine::Toggle*> modes = ComposeModeTiles(world, modePanel, caller);
    ComposeBluetoothPages(world, canvas, modePanel, caller, available, unavailable);
    ComposeSensorCheck(world, canvas, modePanel, *modes.back(), available, unavailable);
}

}  // namespace orvana
