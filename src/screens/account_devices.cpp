// The sign-in screen's device pieces. A mode tile is a toggle of one group (its mark and strip show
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
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/text_localization_data.h"
#include "src/screens/account_screens.h"
#include "src/screens/screen_parts.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/ui_composition.h"
#include "src/vr_mode/bluetooth_settings.h"
#include "src/vr_mode/sensor_checker.h"
#include "src/vr_mode/vr_mode_switching.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/observed_panel.h"
#include "src/widgets/orbiting_circle_bar.h"
#include "src/widgets/page_swiper.h"

namespace orvana {
namespace {

namespace style = engine::ui_style;
using screens::ButtonLook;
using screens::Place;
using screens::TextRole;
using screens::UiObject;
using Names = DashboardDeviceNames;

// The marks of a sensor line and of the adapter: there, or missing.
struct DeviceMarks {
    // Both sprites are made once in ComposeDashboardDevices. The listener that opens the Bluetooth
    // pages captures a copy of this struct, so the shared pointers keep the sprites alive after
    // that function's local is gone.
    std::shared_ptr<const engine::Texture> available;
    std::shared_ptr<const engine::Texture> unavailable;
};

// A modal panel of the device pieces, reported to the driver as `reported`, with its title.
screens::Modal DeviceModal(engine::World& world, std::string_view name, engine::GameObject& canvas,
                           std::string_view reported, std::string_view title,
                           engine::Vector2 size) {
    screens::Modal modal = screens::ModalPanel(world, name, canvas, size);
    // The component sits on the root, where ComposeSensorCheck looks it up again to attach its
    // result line. Without it that lookup would give nothing to write to.
    modal.root->AddComponent<ObservedPanel>()->panelName = std::string(reported);
    // The width leaves kPadding + 132 free on both sides, which keeps the title centred and makes
    // room for the 120 wide Close in the corner of the Bluetooth card. On a card 760 wide the
    // title gets 496 less two paddings.
    engine::Text* heading = LocalizedText(world, "Title", *modal.card, title, TextRole::Title,
                                          {size.x - 2 * (style::kPadding + 132), 40});
    screens::Dock(&heading->GetGameObject(), {0.5f, 1}, {0, -style::kPadding},
                  heading->GetComponent<engine::RectTransform>()->sizeDelta);
    return modal;
}

// One row of the mode table: what the tile shows, and what choosing it hands to the sign-in
// caller. The tiles' listeners keep copies of the row, so the views must point at text that lasts
// as long as the program, as the constants below do.
struct DeviceMode {
    std::string_view name;
    std::string_view caption;
    std::string_view hint;
    // Empty for a mode without a headset. ComposeModeTiles also picks the instruction panel by it.
    std::string_view device;
    // Compared with the stored loader to find the tile used last, so no two rows should share a
    // value.
    std::string_view loader;
    bool nonGyro;
};

// The touch row has to stay last, because ComposeDashboardDevices passes the last toggle to the
// sensor check as the touch mode. The order of the rows is also the order of the tiles.
constexpr DeviceMode kDeviceModes[] = {
    {DashboardObjectNames::VrModeButton, ComposedCaption::HeadsetMode,
     ComposedCaption::HeadsetModeHint, ViewingMode::HeadsetDevice, ViewingMode::Headset, false},
    {DashboardObjectNames::GyroModeButton, ComposedCaption::GyroMode, ComposedCaption::GyroModeHint,
     "", ViewingMode::Gyroscope, false},
    {DashboardObjectNames::TouchModeButton, ComposedCaption::TouchMode,
     ComposedCaption::TouchModeHint, "", ViewingMode::NonGyro, true},
};

// A panel that asks the student to turn the phone, shown while the screen waits for it.
engine::GameObject* TurnThePhonePanel(engine::World& world, std::string_view name,
                                      engine::GameObject& canvas, std::string_view heading) {
    screens::Modal modal = screens::ModalPanel(world, name, canvas, {560, 240});
    // Taken from the card's 560 in the call above, so the two numbers have to change together.
    constexpr float kWidth = 560 - 2 * style::kPadding;
    screens::StackDown(
        {&screens::BusySpinner(world, "Spinner", *modal.card, kSignInSpinnerSize)->GetGameObject(),
         &LocalizedText(world, "Heading", *modal.card, heading, TextRole::Heading, {kWidth, 32})
              ->GetGameObject(),
         &LocalizedText(world, "Hint", *modal.card, ComposedCaption::TurnThePhoneHint,
                        TextRole::Body, {kWidth, 28})
              ->GetGameObject()},
        32, 20);
    return modal.root;
}

// The three tiles side by side in `row`; returns their toggles in the order of kDeviceModes. The
// headset tile asks for the headset while the screen waits, the gyroscope tile to turn the phone.
std::vector<engine::Toggle*> ComposeModeTiles(engine::World& world, engine::GameObject& canvas,
                                              engine::GameObject& row,
                                              AndroidSignInCaller& caller) {
    // The group ties the three toggles together: switching one on switches the one chosen before
    // off, and that change reaches its listeners too.
    auto* group = row.AddComponent<engine::ToggleGroup>();
    // The four sprites are made once, outside the loop, and shared by the three tiles.
    const auto unmarked = screens::RingSprite(64, 0.14f);
    const auto marked = screens::MarkSprite(screens::BadgeMark::Check, style::kPrimary);
    const auto strip = screens::ColourSprite(style::kSurfaceRaised);
    const auto chosen_strip = screens::ColourSprite(style::kPrimary);
    engine::GameObject* headset = TurnThePhonePanel(world, Names::HeadsetInstruction, canvas,
                                                    ComposedCaption::IntoTheHeadset);
    engine::GameObject* turn =
        TurnThePhonePanel(world, Names::TurnInstruction, canvas, ComposedCaption::TurnThePhone);
    // Gives the caller a panel to show even before a tile is chosen. The listener of a chosen tile
    // replaces it with that mode's own.
    caller.SetPhoneInstruction(headset);
    // Read before any tile can be chosen, so that the loop at the end compares with the value the
    // screen opened with, whatever choosing a tile may store.
    const std::string stored = engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader);
    // The listeners run long after this function has returned, so they hold handles and test them
    // before use instead of keeping the reference.
    engine::Handle<AndroidSignInCaller> self(&caller);
    std::vector<engine::Toggle*> toggles;
    std::vector<engine::GameObject*> tiles;
    for (const DeviceMode& mode : kDeviceModes) {
        screens::ChoiceTile tile =
            screens::MakeChoiceTile(world, mode.name, row, mode.caption, mode.hint, {340, 160});
        screens::Translated(tile.title);
        screens::Translated(tile.hint);
        tile.mark->sprite = unmarked;
        auto* toggle = tile.root->AddComponent<engine::Toggle>();
        toggle->SetGroup(group);
        auto* look = tile.root->AddComponent<ToggleViewerMode>();
        look->toggle = toggle;
        // An entry names an image, its sprite while the toggle is off and its sprite while it is
        // on. The mark goes from ring to check, the strip from the raised surface colour to the
        // primary one.
        look->toggleModels.push_back({tile.mark, unmarked, marked});
        look->toggleModels.push_back({tile.accent, strip, chosen_strip});
        auto* selected = tile.root->AddComponent<ViewerModeEvent>();
        engine::Handle<ViewerModeEvent> event(selected);
        // ViewerModeEvent stands between the toggle and the caller: the toggle's changes go in
        // here, and the caller is set up from its onSelected below.
        toggle->onValueChanged.AddListener([event](bool on) {
            if (event)
                event->OnValueChanged(on);
        });
        // The choice hangs on the device name alone. The headset row has one and gets the headset
        // panel; the gyroscope and touch rows have none, so both get the panel that asks to turn
        // the phone.
        engine::Handle<engine::GameObject> instruction(mode.device.empty() ? turn : headset);
        // Every setting is written on each selection, also the empty device name and the false
        // flag, so nothing of a mode chosen earlier stays behind in the caller.
        selected->onSelected.AddListener([self, mode, instruction] {
            if (!self)
                return;
            self->SetLoadVRDevice(std::string(mode.device));
            self->SetSceneLoader(std::string(mode.loader));
            // The same for the three modes, and one of the two gallery names that
            // RegisterAccountScreens makes sure have a screen.
            self->SetGallerySceneName("Gallery New");
            self->SetNonGyro(mode.nonGyro);
            self->SetPhoneInstruction(instruction.Get());
        });
        engine::Handle<engine::Toggle> choice(toggle);
        // The toggle comes first, so that the mode's values have gone through onSelected to the
        // caller before TryToSetUpVR runs. In the other order the set-up would start with the mode
        // chosen before.
        tile.button->onClick.AddListener([self, choice] {
            if (choice)
                choice->SetIsOn(true);
            if (self)
                self->TryToSetUpVR();
        });
        toggles.push_back(toggle);
        tiles.push_back(tile.root);
    }
    screens::StackAcross(tiles, 26);
    // The mode used last is the one marked when the screen opens.
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        // This runs after the listeners are attached, so marking the stored mode also sets up the
        // caller and not just the look of the tile.
        if (kDeviceModes[i].loader == stored)
            toggles[i]->SetIsOn(true);
    }
    // Brings the sprites in line with the toggles by hand. When the stored loader matches no row,
    // no SetIsOn has run above, and this loop alone gives the tiles their unmarked look.
    for (engine::Toggle* toggle : toggles)
        toggle->GetGameObject().GetComponent<ToggleViewerMode>()->ToggleValueChanged(
            toggle->IsOn());
    return toggles;
}

// The instruction pages: a strip of pages a card's width apart, one shown at a time by its
// preparation step, the dot indicator whose page is the step, Back and Next along the foot and
// Close in the corner.
engine::Button* ComposeBluetoothPages(engine::World& world, engine::GameObject& canvas,
                                      engine::GameObject& deviceRow, AndroidSignInCaller& caller,
                                      const DeviceMarks& marks) {
    constexpr engine::Vector2 kCard{760, 460};
    screens::Modal modal =
        DeviceModal(world, Names::BluetoothPanel, canvas, "bluetooth-instructions",
                    ComposedCaption::BluetoothController, kCard);
    engine::GameObject* panel = modal.root;
    auto* settings = panel->AddComponent<BluetoothSettings>();
    auto* relay = panel->AddComponent<InputManager>();
    auto* steps = panel->AddComponent<BluetoothPreparationController>();

    constexpr float kPageWidth = 712, kPageHeight = 200;
    engine::GameObject* strip =
        Place(UiObject(world, "Bluetooth Pages", *modal.card), 0, 20, kPageWidth, kPageHeight);
    auto* swiper = strip->AddComponent<PageSwiper>();
    // The swiper's stride must equal the distance between the pages placed below. Page n stands at
    // 760 * n, that is 0, 760 and 1520; a page is 712 wide, so neighbours are 48 apart.
    swiper->pageWidth = kCard.x;
    engine::GameObject* dots =
        Place(UiObject(world, "Bluetooth Pagination", *modal.card), 0, -112, 120, 12);
    auto* pagination = dots->AddComponent<Pagination>();
    pagination->selectedPageColor = style::kText;
    pagination->unselectedPageColor = style::kTrack;
    // The swiper, the settings and the Next and Back listeners share this one Pagination, so its
    // page is the single record of where the student is.
    swiper->pagination = pagination;
    settings->swiper = swiper;
    settings->pagination = pagination;

    int turn = 0;
    engine::GameObject* last_page = nullptr;
    // The number of dots must match the number of texts in the loop, since page n takes dot n by
    // index.
    std::vector<engine::Image*> dot_images = screens::PageDots(world, *dots, 3);
    // The last page's forward gesture opens the Bluetooth settings.
    for (std::string_view text : {ComposedCaption::BluetoothPage1, ComposedCaption::BluetoothPage2,
                                  ComposedCaption::BluetoothPage3}) {
        const std::string number = std::to_string(turn + 1);
        // The page is made hidden. Its observer shows it when the controller's index reaches its
        // turnIndex.
        engine::GameObject* page =
            Place(UiObject(world, "Bluetooth Page " + number, *strip, false),
                  kCard.x * static_cast<float>(turn), 0, kPageWidth, kPageHeight);
        Place(&LocalizedText(world, "Text", *page, text, TextRole::Heading, {600, 100})
                   ->GetGameObject(),
              0, 40, 600, 100);
        auto* observer = page->AddComponent<BluetoothPreparationObserver>();
        observer->turnIndex = turn;
        engine::Handle<engine::GameObject> shown(page);
        observer->onMyTurn.AddListener([shown] { SetShown(shown, true); });
        observer->onNotMyTurn.AddListener([shown] { SetShown(shown, false); });
        engine::Handle<BluetoothPreparationObserver> watcher(observer);
        // All three observers hear about each index, so a single step both shows the page whose
        // turn it is and hides the one before it.
        steps->onIndexChanged.AddListener([watcher](std::int32_t index) {
            if (watcher)
                watcher->OnIndexUpdated(index);
        });
        pagination->paginationCircles.emplace_back(dot_images[static_cast<std::size_t>(turn)]);
        // After the loop this is the third page, which carries the adapter row. The list of texts
        // is never empty, so the pointer is set by the time it is used.
        last_page = page;
        ++turn;
    }
    // The last page shows whether the adapter is on, read each time the pages open.
    engine::GameObject* adapter_row =
        Place(UiObject(world, "Bluetooth Adapter", *last_page), 0, -50, 200, style::kMarkSize);
    engine::Text* adapter_label =
        screens::StyledText(world, "Bluetooth Adapter Label", *adapter_row, "Bluetooth",
                            TextRole::Body, engine::TextAnchor::MiddleLeft);
    screens::Dock(&adapter_label->GetGameObject(), {0, 0.5f}, {0, 0}, {150, 28});
    engine::GameObject* adapter_object = UiObject(world, Names::BluetoothAdapterMark, *adapter_row);
    screens::Dock(adapter_object, {1, 0.5f}, {0, 0}, {style::kMarkSize, style::kMarkSize});
    engine::Image* adapter = adapter_object->AddComponent<engine::Image>();

    // The step follows the indicator's page, however it changed (buttons, swipe, closing).
    engine::Handle<BluetoothPreparationController> step(steps);
    pagination->OnPageChanged.AddListener([step](int page) {
        // The controller moves one step at a time, so the listener repeats Next or Prev until the
        // index meets the page. Going from page 2 back to 0 takes two Prev calls, and with equal
        // values neither loop runs. Both loops end only because a call changes the index.
        BluetoothPreparationController* live = step.Get();
        while (live && live->index < page)
            live->Next();
        while (live && live->index > page)
            live->Prev();
    });

    engine::Handle<BluetoothSettings> pages(settings);
    engine::Handle<Pagination> dot_pages(pagination);
    // One pair of lambdas serves the buttons and the swipes alike. They are copied into the
    // listeners, which is why they capture handles by value and nothing of this function's locals
    // by reference.
    auto forward = [pages, dot_pages] {
        if (Pagination* p = dot_pages.Get(); p && p->GetPage() < p->GetPageCount())
            p->SetPage(p->GetPage() + 1);
        // Called on every step forward, whichever page is showing. Whether the settings really
        // open is left to BluetoothSettings.
        if (pages)
            pages->TryToOpenBluetoothSettings();
    };
    auto backward = [pages, dot_pages] {
        // On page 0 the page stays where it is, and just the call to the settings below is made.
        if (Pagination* p = dot_pages.Get(); p && p->GetPage() > 0)
            p->SetPage(p->GetPage() - 1);
        if (pages)
            pages->CloseBluetoothSettingWithSwipe();
    };
    engine::Button* next =
        LocalizedButton(world, Names::BluetoothNext, *modal.card, ComposedCaption::Next,
                        ButtonLook::Primary, {200, style::kControlHeight});
    screens::Dock(&next->GetGameObject(), {1, 0}, {-style::kPadding, style::kPadding},
                  {200, style::kControlHeight});
    next->onClick.AddListener(forward);
    engine::Button* back =
        LocalizedButton(world, Names::BluetoothBack, *modal.card, ComposedCaption::Back,
                        ButtonLook::Secondary, {200, style::kControlHeight});
    screens::Dock(&back->GetGameObject(), {0, 0}, {style::kPadding, style::kPadding},
                  {200, style::kControlHeight});
    back->onClick.AddListener(backward);
    // A swipe the strip was dragged by has turned its page already.
    engine::Handle<PageSwiper> dragged(swiper);
    // Without the DraggedLately test a single drag would count twice, for example taking the
    // student from page 0 straight to page 2. If the swiper is gone, the swipe still turns the
    // page.
    relay->onSwipeLeft.AddListener([dragged, forward] {
        if (!dragged || !dragged->DraggedLately())
            forward();
    });
    relay->onSwipeRight.AddListener([dragged, backward] {
        if (!dragged || !dragged->DraggedLately())
            backward();
    });
    engine::Button* close =
        LocalizedButton(world, Names::BluetoothClose, *modal.card, ComposedCaption::Close,
                        ButtonLook::Secondary, {120, style::kControlHeight});
    screens::Dock(&close->GetGameObject(), {1, 1}, {-style::kSpacing - 4, -style::kSpacing - 4},
                  {120, style::kControlHeight});
    // Does not hide the panel itself. It tells the settings to close, and the panel follows from
    // their event below.
    close->onClick.AddListener([pages] {
        if (pages)
            pages->CloseBluetoothSetting();
    });

    engine::Handle<engine::GameObject> shown(panel);
    // The one place that hides this panel. A close that starts elsewhere, such as a swipe back,
    // therefore has to raise this event as well.
    settings->onCloseBluetoothSetting.AddListener([shown] { SetShown(shown, false); });

    engine::Handle<AndroidSignInCaller> self(&caller);
    engine::Handle<engine::Image> adapter_mark(adapter);
    engine::Button* open = LocalizedButton(world, Names::BluetoothButton, deviceRow,
                                           ComposedCaption::BluetoothController,
                                           ButtonLook::Secondary, {300, style::kControlHeight});
    open->onClick.AddListener([shown, dot_pages, step, self, adapter_mark, marks] {
        SetShown(shown, true);
        // A caller that is gone counts as an adapter that is off, so the mark then shows the
        // cross.
        if (engine::Image* mark = adapter_mark.Get())
            mark->sprite = self && self->IsBluetoothOn() ? marks.available : marks.unavailable;
        // From no step to the first page's, so that the first page shows.
        if (step)
            step->Reset();
        // Has to follow the Reset above: the page change then walks the step forward to page 0.
        // Were the order reversed, the reset would come last and leave the pages without a step.
        if (Pagination* p = dot_pages.Get())
            p->SetPage(0);
    });
    return open;
}

// The sensor check: three lines with their marks, the progress bar (hidden again when the check
// is done), the result line and Close. On a device without a gyroscope the touch mode is marked.
engine::Button* ComposeSensorCheck(engine::World& world, engine::GameObject& canvas,
                                   engine::GameObject& deviceRow, engine::Toggle& touchMode,
                                   const DeviceMarks& marks) {
    constexpr engine::Vector2 kCard{640, 440};
    screens::Modal modal = DeviceModal(world, Names::SensorCheckPanel, canvas, "sensor-check",
                                       ComposedCaption::CheckMotionSensors, kCard);
    engine::GameObject* panel = modal.root;
    // The checker gets an object of its own outside the panel, so hiding the panel does not switch
    // the checker off with it.
    auto* checker = world.CreateGameObject("Sensor Checker")->AddComponent<SensorChecker>();
    checker->availableSprite = marks.available;
    checker->unavailableSprite = marks.unavailable;
    constexpr float kLineWidth = 400;
    for (int line = 0; line < 3; ++line) {
        const std::string number = std::to_string(line + 1);
        // The lines stand at heights 120, 68 and 16. At 40 high and 52 apart, they leave 12
        // between them.
        engine::GameObject* row = Place(UiObject(world, "Sensor Line " + number, *modal.card), 0,
                                        120.0f - 52.0f * line, kLineWidth, 40);
        engine::Text* name = screens::StyledText(world, "Sensor Name " + number, *row, "",
                                                 TextRole::Body, engine::TextAnchor::MiddleLeft);
        // The name gets the line's 400 less the mark and a gap, so a long name does not run under
        // the mark at the right.
        screens::Dock(&name->GetGameObject(), {0, 0.5f}, {0, 0},
                      {kLineWidth - style::kMarkSize - style::kSpacing, 40});
        // The text here and the mark below are added in the same pass, so entry i of both lists
        // belongs to the same line. The checker needs the two lists in step.
        checker->checklistTexts.emplace_back(name);
        engine::GameObject* mark = UiObject(world, "Sensor Mark " + number, *row);
        screens::Dock(mark, {1, 0.5f}, {0, 0}, {style::kMarkSize, style::kMarkSize});
        checker->checklistAvailabilities.emplace_back(mark->AddComponent<engine::Image>());
    }
    // The check's slider only shows progress: the bar, in a strip of a control's height.
    engine::GameObject* bar = Place(UiObject(world, Names::SensorProgress, *modal.card), 0, -36,
                                    kLineWidth, style::kMinControlSize);
    engine::Image* fill = screens::ProgressBar(world, "Bar", *bar, kLineWidth);
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->interactable = false;
    engine::Handle<engine::Image> filled(fill);
    engine::Handle<engine::Slider> range(slider);
    // Turns the value into a share of the range: with a range of 0 to 4, a value of 1 fills a
    // quarter of the bar. An empty range is skipped, because it would divide by zero.
    slider->onValueChanged.AddListener([filled, range](float value) {
        if (filled && range && range->maxValue > range->minValue)
            filled->fillAmount = (value - range->minValue) / (range->maxValue - range->minValue);
    });
    checker->checklistProgress = slider;
    // The switch sits on the panel and not on the bar, since the bar is the object that gets
    // hidden.
    auto* bar_switch = panel->AddComponent<SliderToggle>();
    bar_switch->slider = slider;
    checker->sensorResult =
        screens::StyledText(world, Names::SensorResult, *modal.card, "", TextRole::Heading);
    Place(&checker->sensorResult->GetGameObject(), 0, -88, kCard.x - 2 * style::kPadding, 32);
    panel->GetComponent<ObservedPanel>()->message = checker->sensorResult;

    engine::Handle<SensorChecker> check(checker);
    engine::Handle<SliderToggle> toggle_bar(bar_switch);
    engine::Handle<engine::Toggle> touch(&touchMode);
    // Toggle flips the bar and does not simply hide it, so this relies on the bar being visible
    // while a check runs; the open button sees to that. The gyroscope is tested afterwards, which
    // may lead to the listener below.
    checker->onCheckComplete.AddListener([check, toggle_bar] {
        if (toggle_bar)
            toggle_bar->Toggle();
        if (check)
            check->CheckGyro();
    });
    // Takes the same way as a chosen tile, through the toggle's listeners to the caller, but
    // without TryToSetUpVR: the touch mode is marked and the student stays on this screen.
    checker->onGyroNonAvailable.AddListener([touch] {
        if (touch)
            touch->SetIsOn(true);
    });

    engine::Handle<engine::GameObject> shown(panel);
    engine::Handle<engine::GameObject> bar_object(bar);
    engine::Button* open = LocalizedButton(world, Names::SensorCheckButton, deviceRow,
                                           ComposedCaption::CheckMotionSensors,
                                           ButtonLook::Secondary, {300, style::kControlHeight});
    open->onClick.AddListener([shown, bar_object, toggle_bar, check] {
        SetShown(shown, true);
        // Brings back the bar that a finished check has hidden. The test of ActiveSelf matters
        // because Toggle would hide a bar that is still showing, as on the first opening or after
        // a check that has not finished.
        if (engine::GameObject* b = bar_object.Get(); b && !b->ActiveSelf() && toggle_bar)
            toggle_bar->Toggle();
        if (check)
            check->CheckSensor();
    });
    engine::Button* close =
        LocalizedButton(world, Names::SensorCheckClose, *modal.card, ComposedCaption::Close,
                        ButtonLook::Primary, {200, style::kControlHeight});
    screens::Dock(&close->GetGameObject(), {0.5f, 0}, {0, style::kPadding},
                  {200, style::kControlHeight});
    // Hides the panel and nothing more. The checker is not told to stop, so a check still running
    // can complete and mark the touch mode with the panel closed.
    close->onClick.AddListener([shown] { SetShown(shown, false); });
    return open;
}

}  // namespace

// The tiles are built first because the sensor check needs one of their toggles. The Bluetooth and
// sensor pieces each return the button that opens them, and the two buttons are then spread over
// the device row.
void ComposeDashboardDevices(engine::World& world, engine::GameObject& canvas,
                             engine::GameObject& modeRow, engine::GameObject& deviceRow,
                             AndroidSignInCaller& caller) {
    // The screen's canvas is bent like every curved canvas of the viewer.
    canvas.AddComponent<CurvedCanvas>();
    canvas.AddComponent<CurvedCanvasAngleController>();

    const DeviceMarks marks{screens::MarkSprite(screens::BadgeMark::Check, style::kSuccess),
                            screens::MarkSprite(screens::BadgeMark::Cross, style::kDanger)};
    std::vector<engine::Toggle*> modes = ComposeModeTiles(world, canvas, modeRow, caller);
    engine::Button* bluetooth = ComposeBluetoothPages(world, canvas, deviceRow, caller, marks);
    // The last toggle belongs to the last row of kDeviceModes, the touch mode.
    engine::Button* sensors = ComposeSensorCheck(world, canvas, deviceRow, *modes.back(), marks);
    screens::StackAcross({&bluetooth->GetGameObject(), &sensors->GetGameObject()}, 24);
}

}  // namespace orvana
