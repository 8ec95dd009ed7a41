// Operating the viewer with the headset's button or a Bluetooth game controller: the fill bar,
// the paired-controller instruction steps and pages, the slider switch, and the relay of the back
// key and swipes. The controller button itself is in src/vr_input.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui.h"

namespace orvana {

class PageSwiper;
class Pagination;

class BluetoothControllerBar : public engine::Component, public engine::IPointerHoverHandler {
public:
    engine::Handle<engine::Image> progress;
    engine::Vector2 mousePos{0, 0};
    glm::vec4 rect{0, 0, 0, 0};  // x, y (the image's centre), width, height
    engine::Vector2 pos{0, 0};
    float percent = 0;
    bool isHovering = false;

    void OnPointerEnter() override { isHovering = true; }
    void OnPointerExit() override { isHovering = false; }
    void Update() override;
};

class BluetoothPreparationController : public engine::Component {
public:
    std::int32_t index = 0;
    engine::Event<std::int32_t> onIndexChanged;

    void Next() { Announce(index + 1); }
    void Prev() { Announce(index - 1); }
    void Reset() { Announce(-1); }

private:
    void Announce(std::int32_t value);
};

class BluetoothPreparationObserver : public engine::Component {
public:
    std::int32_t turnIndex = 0;
    engine::Event<> onMyTurn;
    engine::Event<> onNotMyTurn;

    void OnIndexUpdated(std::int32_t value);
};

class BluetoothSettings : public engine::Component {
public:
    engine::Event<> onCloseBluetoothSetting;
    engine::Handle<PageSwiper> swiper;
    engine::Handle<Pagination> pagination;
    bool onLastPage = false;
    bool onFirstPage = true;
    bool receiveInput = false;

    void TryToOpenBluetoothSettings();
    void CloseBluetoothSettingWithSwipe();
    void CloseBluetoothSetting();
    // Opens the system's Bluetooth settings; a failure is only logged.
    void GoToBluetoothSettings();
    void CheckLastPage(std::int32_t page);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::ListenerId page_listener_ = 0;
};

// Shows the slider when hidden, hides it when shown.
class SliderToggle : public engine::Component {
public:
    engine::Handle<engine::Slider> slider;
    void Toggle();
};

// The back key and the platform's swipes as screen events, in this order within a frame.
class InputManager : public engine::Component {
public:
    engine::Event<> onBackButtonDown;
    engine::Event<> onSwipeLeft;
    engine::Event<> onSwipeRight;
    engine::Event<> onSwipeUp;
    engine::Event<> onSwipeDown;

    void Update() override;
};

}  // namespace orvana
