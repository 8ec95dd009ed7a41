// The notification panel: the first queued notification shown from templates (panel, button
// row, three button styles, backdrop), its buttons' actions, and the panel's growth when shown.
// A button opens only http, https and store addresses and only screens the viewer has; anything
// else is logged and ignored.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/account/notification_receiver.h"

namespace orvana {

class InAppNotificationComponent : public engine::Component {
public:
    engine::Handle<engine::Text> titleText;
    engine::Handle<engine::Text> bodyText;
};

class InAppNotificationButtonAction : public engine::Component {
public:
    engine::Event<> OnNotificationClosed;
    engine::Handle<engine::GameObject> NotificationContent;
    engine::Handle<engine::Button> notificationButton;
    engine::Handle<engine::Text> ButtonName;

    void Awake() override;
    void SetContentButton(const InAppNotificationContentButton& button);
    const InAppNotificationContentButton& ContentButton() const { return content_button_; }
    void ButtonAction();

private:
    InAppNotificationContentButton content_button_;
};

class InAppNotificationTween : public engine::Component {
public:
    engine::Handle<engine::ContentSizeFitter> contentSizeFitter;
    engine::Handle<engine::RectTransform> rectTransform;
    float lerpSpeed = 4;

    void TweenUI();
    void Update() override;
    bool Running() const { return running_; }

private:
    bool running_ = false;
    float target_height_ = 0;
    float t_ = 0;
};

class InAppNotificationUI : public engine::Component {
public:
    // Template paths and objects, set when the screen is composed.
    engine::Handle<engine::GameObject> notificationCanvas;
    std::string notificationContent;  // panel: InAppNotificationComponent, InAppNotificationTween
    std::string buttonContent;        // the button row
    std::string playstoreButton, primaryButton, secondaryButton;
    std::string backdrop;                           // copied behind each panel
    engine::Handle<engine::GameObject> blackPanel;  // hidden when a notification closes
    bool showOnStart = false;  // the screen shows the queue's first notification when it opens

    void Start() override;
    void OnDestroy() override;
    // Shows the first queued notification unless its panel is already up: a second panel of
    // the same notification would let one close remove another notification from the queue.
    void CreateNotificationContent();

private:
    engine::Handle<engine::GameObject> shown_;
    engine::ListenerId subscription_ = 0;
    bool subscribed_ = false;
};

}  // namespace orvana
