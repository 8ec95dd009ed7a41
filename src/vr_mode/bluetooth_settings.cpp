// The instruction pages open the system's Bluetooth settings only on a second forward gesture on
// the last page, and close on a backward one on the first, so a single stray press does neither.
#include "src/vr_mode/bluetooth_settings.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/ui_layout.h"
#include "src/vr_input/bluetooth_system.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/page_swiper.h"

namespace orvana {

// Small components for working the viewer by controller: a bar filled where it is pressed,
// numbered instruction steps, paged instructions, a slider switch and a relay of keys and swipes.
// In the paged instructions CheckLastPage follows the pagination and sets the first-page and
// last-page flags; the two gesture methods read them, and share receiveInput as the mark that one
// gesture has already been seen.
void BluetoothControllerBar::Update() {
    const engine::Input& input = GetWorld().GetInput();
    mousePos = input.PointerPosition();
    engine::Image* image = progress.Get();
    if (!image)
        return;
    const auto* area = image->GetGameObject().GetComponent<engine::RectTransform>();
    if (!area)
        return;
    const engine::ScreenRect on_screen = engine::CanvasRectOf(
        *area, static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight()));
    pos = on_screen.Center();
    rect = {pos.x, pos.y, on_screen.width, on_screen.height};
    if (input.GetPrimaryDown() && isHovering && rect.z > 0) {
        // The bar's left edge is 0 and its right edge 1: with the centre at 400 and a width of
        // 200, a pointer at 350 gives (350 - 300) / 200 = 0.25. percent keeps the raw value; just
        // the fill is clamped.
        percent = (mousePos.x - (rect.x - rect.z / 2)) / rect.z;
        image->fillAmount = std::clamp(percent, 0.0f, 1.0f);
    }
}

// The index is stored before listeners hear of it, and it has no bounds. Reset announces -1, so an
// observer fed from it with turnIndex 0 raises onNotMyTurn; the following Next announces 0 and
// raises onMyTurn.
void BluetoothPreparationController::Announce(std::int32_t value) {
    index = value;
    onIndexChanged.Invoke(index);
}

void BluetoothPreparationObserver::OnIndexUpdated(std::int32_t value) {
    if (value == turnIndex)
        onMyTurn.Invoke();
    else
        onNotMyTurn.Invoke();
}

void BluetoothSettings::Awake() {
    if (Pagination* pages = pagination.Get())
        page_listener_ =
            pages->OnPageChanged.AddListener([this](int page) { CheckLastPage(page); });
}

void BluetoothSettings::OnDestroy() {
    // The listener holds this object's address, so it has to be gone before the object is.
    if (Pagination* pages = pagination.Get())
        pages->OnPageChanged.RemoveListener(page_listener_);
}

void BluetoothSettings::CheckLastPage(std::int32_t page) {
    const std::int32_t last = pagination ? pagination->GetPageCount() : 0;
    if (page == 0)
        onFirstPage = true;
    if (page == last)
        onLastPage = true;
    if (page != 0 && page != last) {
        onLastPage = false;
        onFirstPage = false;
        receiveInput = false;
    }
}

void BluetoothSettings::TryToOpenBluetoothSettings() {
    if (!onLastPage)
        return;
    if (!receiveInput) {
        receiveInput = true;
        return;
    }
    // Both marks are cleared by hand, because a report of page 0 does not clear onLastPage.
    receiveInput = false;
    onLastPage = false;
    CloseBluetoothSetting();
    GoToBluetoothSettings();
}

void BluetoothSettings::CloseBluetoothSettingWithSwipe() {
    if (!onFirstPage)
        return;
    if (receiveInput) {
        receiveInput = false;
        CloseBluetoothSetting();
    }
    // Closing leaves the pages on the first page, so the next backward gesture counts again.
    if (onFirstPage)
        receiveInput = true;
}

void BluetoothSettings::CloseBluetoothSetting() {
    if (!GetGameObject().ActiveInHierarchy())
        return;
    onCloseBluetoothSetting.Invoke();
    if (PageSwiper* strip = swiper.Get())
        strip->ResetPanel();
    if (Pagination* pages = pagination.Get())
        pages->SetPage(0);
}

void BluetoothSettings::GoToBluetoothSettings() {
    BluetoothSystem::OpenSettings();
}

void SliderToggle::Toggle() {
    if (engine::Slider* s = slider.Get()) {
        engine::GameObject& object = s->GetGameObject();
        // Flips the object's own flag, not its state in the hierarchy, so a hidden parent does not
        // affect the choice.
        object.SetActive(!object.ActiveSelf());
    }
}

void InputManager::Update() {
    const engine::Input& input = GetWorld().GetInput();
    if (input.GetKeyDown("escape"))
        onBackButtonDown.Invoke();
    using Swipe = engine::SwipeDirection;
    if (input.SwipedThisFrame(Swipe::Left))
        onSwipeLeft.Invoke();
    if (input.SwipedThisFrame(Swipe::Right))
        onSwipeRight.Invoke();
    if (input.SwipedThisFrame(Swipe::Up))
        onSwipeUp.Invoke();
    if (input.SwipedThisFrame(Swipe::Down))
        onSwipeDown.Invoke();
}

}  // namespace orvana
