// Title and buttons are read from the message's keys ("NotifTitle_...", "...Button_NAME#TYPE"); a
// button without its "#" or its action word drops the whole message. A stored file of another
// shape reads as an empty queue.
#include "src/account/notification_receiver.h"

#include <filesystem>

#include "engine/core/world.h"
#include "engine/services/services.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/singleton_pattern.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"

namespace orvana {
namespace {

// Every backslash followed by "n" becomes a line break.
std::string LineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bounds test comes before the look at the next character, so a backslash at the end
        // of the text is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            // Skips the "n", which belongs to the pair just replaced.
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

// Keys carry content as well as values: "NotifTitle_Hello" with the value "Text" gives the title
// "Hello" and the body "Text". Buttons keep the order in which the data are iterated. Keys of
// neither kind are ignored, and without a title key both texts stay empty.
std::optional<InAppNotification> InAppNotification::FromMessage(const engine::PushData& data) {
    InAppNotification notification;
    for (const auto& [key, value] : data) {
        // The title test comes first, so a title that contains the word "Button" is not parsed as
        // a button.
        if (key.rfind("NotifTitle", 0) == 0) {
            const std::size_t underscore = key.find('_');
            notification.Title =
                LineBreaks(underscore == std::string::npos ? "" : key.substr(underscore + 1));
            notification.Body = LineBreaks(value);
        } else if (key.find("Button") != std::string::npos) {
            const std::size_t hash = key.find('#');
            const std::size_t split = value.find('_');
            if (hash == std::string::npos || split == std::string::npos)
                return std::nullopt;
            const std::size_t underscore = key.find('_');
            InAppNotificationContentButton button;
            // For "Button_Open#Primary" the underscore is at 6 and the hash at 11, so 4 characters
            // are taken: "Open". A missing underscore is `npos`, which is larger than `hash`, so
            // the name is empty instead of the range being invalid.
            button.ButtonName = underscore < hash
                                    ? key.substr(underscore + 1, hash - underscore - 1)
                                    : std::string();
            button.ButtonType = key.substr(hash + 1);
            const std::string word = value.substr(0, split);
            // The value is split at its first underscore, so the parameter may contain more of
            // them: "OpenScene_My_Room" gives "My_Room".
            button.ButtonAdditionalParameter = value.substr(split + 1);
            // The numbers must match `ContentButtonAction`. An unknown word becomes 0, which
            // closes the notification.
            button.ContentButtonActionType = word == "OpenURL" ? 1 : word == "OpenScene" ? 2 : 0;
            notification.ContentButtons.push_back(std::move(button));
        }
    }
    return notification;
}

NotificationReceiver* NotificationReceiver::Instance() {
    return Singleton<NotificationReceiver>::Instance();
}

void NotificationReceiver::LogFailure(const std::string& message) const {
    LogHandler::WriteToViewerLog("Error Message : " + message + "Stack Trace : ");
}

void NotificationReceiver::LoadNotifications() {
    notifications_.clear();
    const std::string path = engine::DataDirectory::PersistentDataPath();
    // With an error code `exists` does not throw; a failed check returns false and is treated like
    // a missing file.
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::path(path) / kFileName, missing))
        return;  // no file: an empty queue
    // A file of another type reads as none, with a log line: the queue starts empty.
    std::optional<NotificationData> data =
        BinarySaveHandler<NotificationData>().LoadData(path, kFileName);
    if (!data)
        return;
    notifications_.assign(data->Notifications.begin(), data->Notifications.end());
}

// Rewrites the whole queue on each call, front first, so the order survives a restart.
void NotificationReceiver::SaveNotification() const {
    NotificationData data;
    data.Notifications.assign(notifications_.begin(), notifications_.end());
    BinarySaveHandler<NotificationData>().SaveData(engine::DataDirectory::PersistentDataPath(),
                                                   kFileName, data);
}

void NotificationReceiver::StartReceiver() {
    if (started_)
        return;
    started_ = true;
    // Loading must come before the listeners and `push.Start()`, because it clears the queue: a
    // message queued earlier would be lost from memory.
    LoadNotifications();
    engine::PushMessaging& push = engine::Services::Push();
    message_listener_ = push.MessageReceived.AddListener(
        [this](const engine::PushData& data) { OnMessageReceived(data); });
    // The token is not used here; the listener's id is kept so that `OnDestroy` can remove it.
    token_listener_ = push.TokenReceived.AddListener([](const std::string&) {});
    // Offline mode makes no server calls: the saved queue is all there is.
    if (engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) != "offline")
        push.Start();
}

// The message listener captures `this`, so it must be removed before the receiver goes away.
// Without a start there are no listeners to remove.
void NotificationReceiver::OnDestroy() {
    if (!started_)
        return;
    engine::Services::Push().MessageReceived.RemoveListener(message_listener_);
    engine::Services::Push().TokenReceived.RemoveListener(token_listener_);
}

void NotificationReceiver::OnMessageReceived(const engine::PushData& data) {
    auto notification = InAppNotification::FromMessage(data);
    if (!notification)
        return;
    EnqueueNotification(*notification);
    // On other screens the notification just waits in the queue, until a notification panel opens
    // with `showOnStart` or a later event asks for it.
    if (GetWorld().ActiveScreen() == "Dashboard")
        OnNotificationCreated.Invoke();
}

void NotificationReceiver::EnqueueNotification(const InAppNotification& notification) {
    if (notifications_.size() >= kMaxQueuedNotifications) {
        LogFailure("Queue full.");
        return;
    }
    notifications_.push_back(notification);
    SaveNotification();
}

// Removes the front entry, the same one `PeekNotification` returns. New messages join at the back,
// so one that arrives while a panel is open does not change which entry its closing removes.
void NotificationReceiver::DequeueNotification() {
    if (notifications_.empty()) {
        LogFailure("Queue empty.");
        return;
    }
    notifications_.pop_front();
    SaveNotification();
}

// Returns a copy, so a caller can keep using it after the queue has changed.
std::optional<InAppNotification> NotificationReceiver::PeekNotification() {
    if (notifications_.empty()) {
        LogFailure("Queue empty.");
        return std::nullopt;
    }
    return notifications_.front();
}

void NotificationReceiver::OnApplicationPause(bool paused) {
    (void)paused;
    // Saves both on entering and on leaving the pause.
    SaveNotification();
}

void FirebaseCloudMessaging::LogTaskCompletion(const std::string& error,
                                               std::string_view operation) {
    if (error == "canceled")
        LogHandler::WriteToViewerLog(std::string(operation) + " canceled");
    else if (!error.empty())
        LogHandler::WriteToViewerLog(std::string(operation) + error);
}

// `onFirebaseInitialized` is raised before the dependency check, so its listeners cannot take the
// push client as usable; `onFirebaseReady` follows the receiver's start. If the check fails, the
// receiver is not started here and the saved queue is not loaded.
void FirebaseCloudMessaging::Awake() {
    onFirebaseInitialized.Invoke();
    engine::PushMessaging& push = engine::Services::Push();
    dependencyStatus = push.CheckDependencies();
    if (dependencyStatus != "available")
        return;
    // The answer is only logged; the receiver is started whether or not permission is given.
    push.RequestPermission(
        [](const std::string& error) { LogTaskCompletion(error, "RequestPermissionAsync"); });
    if (NotificationReceiver* receiver = NotificationReceiver::Instance())
        receiver->StartReceiver();
    onFirebaseReady.Invoke();
}

}  // namespace orvana
