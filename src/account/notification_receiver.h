// In-app notifications from push messages: a message's data become a notification (title, body,
// buttons); the app-wide receiver keeps unread ones in a queue saved to "notificationInfo.dat"
// after every change, so a kill loses none. FirebaseCloudMessaging starts the receiver once the
// push client is usable.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/account/push_messaging.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "src/records/json_serializable.h"

namespace orvana {

enum class ContentButtonAction { CloseNotification = 0, OpenURL = 1, OpenScene = 2 };

struct InAppNotificationContentButton : JSONSerializeable<InAppNotificationContentButton> {
    std::string ButtonName;
    std::string ButtonType;  // "Playstore", "Primary", anything else: secondary
    std::string ButtonAdditionalParameter;
    int ContentButtonActionType = 0;  // a ContentButtonAction

    ContentButtonAction Action() const {
        return ContentButtonActionType == 1   ? ContentButtonAction::OpenURL
               : ContentButtonActionType == 2 ? ContentButtonAction::OpenScene
                                              : ContentButtonAction::CloseNotification;
    }
    static constexpr auto Fields() {
        return std::make_tuple(Field("ButtonName", &InAppNotificationContentButton::ButtonName),
                               Field("ButtonType", &InAppNotificationContentButton::ButtonType),
                               Field("ButtonAdditionalParameter",
                                     &InAppNotificationContentButton::ButtonAdditionalParameter),
                               Field("ContentButtonActionType",
                                     &InAppNotificationContentButton::ContentButtonActionType));
    }
    bool operator==(const InAppNotificationContentButton&) const = default;
};

struct InAppNotification : JSONSerializeable<InAppNotification> {
    std::string Title;
    std::string Body;
    std::vector<InAppNotificationContentButton> ContentButtons;

    static constexpr auto Fields() {
        return std::make_tuple(Field("Title", &InAppNotification::Title),
                               Field("Body", &InAppNotification::Body),
                               Field("ContentButtons", &InAppNotification::ContentButtons));
    }
    bool operator==(const InAppNotification&) const = default;

    // The notification a message's data make; none when a button entry is malformed (its key
    // has no "#" or its value no "_").
    static std::optional<InAppNotification> FromMessage(const engine::PushData& data);
};

struct NotificationData : JSONSerializeable<NotificationData> {
    std::vector<InAppNotification> Notifications;
    static constexpr auto Fields() {
        return std::make_tuple(Field("Notifications", &NotificationData::Notifications));
    }
};

class NotificationReceiver : public engine::Component {
public:
    static constexpr std::string_view kFileName = "notificationInfo.dat";
    // Unread notifications kept at most; a message arriving when the queue is full is dropped.
    static constexpr std::size_t kMaxQueuedNotifications = 100;

    // The app-wide receiver (Singleton<NotificationReceiver>).
    static NotificationReceiver* Instance();

    engine::Event<> OnNotificationCreated;

    // Loads the saved queue and subscribes to the push client; later calls do nothing.
    void StartReceiver();
    bool Started() const { return started_; }
    std::size_t NotificationCount() const { return notifications_.size(); }
    void EnqueueNotification(const InAppNotification& notification);
    void DequeueNotification();
    std::optional<InAppNotification> PeekNotification();
    void OnMessageReceived(const engine::PushData& data);
    void SaveNotification() const;

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override { SaveNotification(); }
    void OnDestroy() override;

private:
    void LoadNotifications();
    void LogFailure(const std::string& message) const;

    std::deque<InAppNotification> notifications_;
    bool started_ = false;
    engine::ListenerId message_listener_ = 0;
    engine::ListenerId token_listener_ = 0;
};

// Starts the receiver once the push client's dependencies are available.
class FirebaseCloudMessaging : public engine::Component {
public:
    engine::Event<> onFirebaseInitialized;
    engine::Event<> onFirebaseReady;
    std::string dependencyStatus = "unavailable";

    void Awake() override;
    // Logs a finished client request: "" is success, anything else a failure of `operation`.
    static void LogTaskCompletion(const std::string& error, std::string_view operation);
};

}  // namespace orvana
