// A new notification is shown only while no other panel is open; the tween grows a shown panel
// from height 0 to the height its content fits, then hands the height back to the fitter.
#include "src/account/in_app_notification_ui.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/services/services.h"
#include "engine/services/url_opener.h"
#include "src/account/account_events.h"
#include "src/logging/log_handler.h"

namespace orvana {

// Uses the button on its own object when none was set. The listener holds a handle rather than
// `this`, so a click that arrives after this component is gone does nothing.
void InAppNotificationButtonAction::Awake() {
    if (!notificationButton)
        notificationButton = GetComponent<engine::Button>();
    engine::Handle<InAppNotificationButtonAction> self(this);
    if (notificationButton) {
        notificationButton->onClick.AddListener([self] {
            if (self)
                self->ButtonAction();
        });
    }
}

// Keeps its own copy of the entry, which `ButtonAction` reads at click time. Until this is called
// the action type is 0, so a click would close the notification.
void InAppNotificationButtonAction::SetContentButton(const InAppNotificationContentButton& button) {
    content_button_ = button;
    if (ButtonName)
        ButtonName->SetText(button.ButtonName);
}

// Closing is the one action that raises `OnNotificationClosed`. Opening a screen or an address
// leaves the notification at the head of the queue, so it can be shown again later.
void InAppNotificationButtonAction::ButtonAction() {
    const std::string& parameter = content_button_.ButtonAdditionalParameter;
    switch (content_button_.Action()) {
        case ContentButtonAction::OpenScene:
            if (GetWorld().HasScreen(parameter))
                GetWorld().LoadScene(parameter);
            else
                LogHandler::WriteToViewerLog("Notification button ignored: no screen " + parameter);
            return;
        case ContentButtonAction::OpenURL:
            // The scheme is tested first, so `Open` never receives an address of a kind that is
            // not accepted.
            if (!engine::UrlOpener::IsOpenableScheme(parameter) ||
                !engine::Services::Opener().Open(parameter)) {
                LogHandler::WriteToViewerLog(
                    "Notification button ignored: not a web or store "
                    "address");
            }
            return;
        case ContentButtonAction::CloseNotification:
            // The panel must be marked for destruction before the event is raised. The listener
            // asks for the next notification at once, and `CreateNotificationContent` would return
            // early if the old panel still counted as open.
            if (NotificationContent)
                GetWorld().Destroy(NotificationContent.Get());
            OnNotificationClosed.Invoke();
            return;
    }
}

void InAppNotificationTween::TweenUI() {
    if (!rectTransform)
        return;
    // The full height has to be read before it is set to 0 below, as it is the value the growth
    // ends at. The fitter is switched off meanwhile because it would set the height itself.
    target_height_ = rectTransform->Height();
    if (contentSizeFitter)
        contentSizeFitter->SetEnabled(false);
    rectTransform->SetHeight(0);
    t_ = 0;
    running_ = true;
}

void InAppNotificationTween::Update() {
    if (GetWorld().GetInput().GetKeyDown("space"))
        TweenUI();
    if (!running_ || !rectTransform)
        return;
    // The end is tested before the next step, so the fitter comes back one update after the full
    // height is reached. With a target of 200, `lerpSpeed` 4 and frames of 0.1 s, the heights are
    // 80, 160 and 200, and the fourth update ends the growth. A target of 0 ends on the first
    // update.
    if (rectTransform->Height() > target_height_ - 0.01f) {
        if (contentSizeFitter)
            contentSizeFitter->SetEnabled(true);
        running_ = false;
        return;
    }
    t_ += static_cast<float>(GetWorld().GetClock().DeltaTime()) * lerpSpeed;
    // `t_` can pass 1 on a long frame; the cap keeps the panel from growing beyond its target.
    rectTransform->SetHeight(target_height_ * std::min(t_, 1.0f));
}

void InAppNotificationUI::Start() {
    if (NotificationReceiver* receiver = NotificationReceiver::Instance()) {
        engine::Handle<InAppNotificationUI> self(this);
        subscription_ = receiver->OnNotificationCreated.AddListener([self] {
            if (self)
                self->CreateNotificationContent();
        });
        subscribed_ = true;
    }
    // Picks up notifications that were queued before this screen existed, for which no event will
    // come.
    if (showOnStart)
        CreateNotificationContent();
}

void InAppNotificationUI::OnDestroy() {
    if (!subscribed_)
        return;
    // The receiver lives for the run; during the world's teardown it may already be gone.
    if (!GetWorld().IsTearingDown()) {
        if (NotificationReceiver* receiver = NotificationReceiver::Instance())
            receiver->OnNotificationCreated.RemoveListener(subscription_);
    }
}

// Builds the panel from a peeked entry, so the notification stays in the saved queue until a
// button closes it. A run that ends while the panel is up shows it again later.
void InAppNotificationUI::CreateNotificationContent() {
    NotificationReceiver* receiver = NotificationReceiver::Instance();
    // Checking the count first keeps `PeekNotification` from logging an empty queue each time the
    // last notification is closed.
    if (!receiver || receiver->NotificationCount() == 0)
        return;
    // A panel awaiting destruction no longer counts as open, which lets the close listener below
    // show the next notification straight away.
    if (engine::GameObject* open = shown_.Get(); open && !open->IsDestroyPending())
        return;
    const std::optional<InAppNotification> notification = receiver->PeekNotification();
    if (!notification)
        return;
    engine::World& world = GetWorld();
    engine::Transform* canvas = notificationCanvas ? &notificationCanvas->GetTransform() : nullptr;
    engine::GameObject* panel = world.Instantiate(notificationContent, canvas);
    if (!panel)
        return;
    if (auto* content = panel->GetComponent<InAppNotificationComponent>()) {
        if (content->titleText)
            content->titleText->SetText(notification->Title);
        if (content->bodyText)
            content->bodyText->SetText(notification->Body);
    }
    std::vector<std::string> labels;
    if (engine::GameObject* row = world.Instantiate(buttonContent, &panel->GetTransform())) {
        engine::Handle<InAppNotificationUI> self(this);
        engine::Handle<engine::GameObject> backdrop_original = blackPanel;
        for (const InAppNotificationContentButton& button : notification->ContentButtons) {
            const std::string& path = button.ButtonType == "Playstore" ? playstoreButton
                                      : button.ButtonType == "Primary" ? primaryButton
                                                                       : secondaryButton;
            engine::GameObject* object = world.Instantiate(path, &row->GetTransform());
            auto* action = object ? object->GetComponent<InAppNotificationButtonAction>() : nullptr;
            // A button whose template cannot be made or has no action component gets no listener
            // and no entry in `labels`; the other buttons are still built.
            if (!action)
                continue;
            action->SetContentButton(button);
            action->NotificationContent = panel;
            // The order matters: the closed entry leaves the queue before the next one is peeked.
            // With A and B queued, closing A removes A and then shows B; the other way round A
            // would appear again. The removal does not depend on `self`, so it happens even if
            // this component is gone.
            action->OnNotificationClosed.AddListener([self, backdrop_original] {
                if (NotificationReceiver* r = NotificationReceiver::Instance())
                    r->DequeueNotification();
                if (backdrop_original)
                    backdrop_original->SetActive(false);
                if (self)
                    self->CreateNotificationContent();
            });
            labels.push_back(button.ButtonName);
        }
    }
    if (engine::GameObject* copy = world.Instantiate(backdrop, &panel->GetTransform())) {
        // As first sibling the backdrop lies behind the panel's texts and buttons, although it is
        // created after them.
        copy->GetTransform().SetAsFirstSibling();
        copy->SetActive(true);
    }
    panel->SetActive(true);
    shown_ = panel;
    // Runs last because `TweenUI` takes the panel's height at this moment as its target.
    if (auto* tween = panel->GetComponent<InAppNotificationTween>())
        tween->TweenUI();
    AccountEvents::Notification().Invoke(notification->Title, labels);
}

}  // namespace orvana
