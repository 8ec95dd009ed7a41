// Fuzz target: what the push channel hands the viewer. The bytes are a poll reply taken by the
// long-poll client (through the fake transport), one message's payload, and the notification
// queue's saved file; every message delivered becomes a notification, and a queue that loads
// saves and loads back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/account/push_messaging.h"
#include "engine/core/log.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"
#include "src/account/notification_receiver.h"
#include "src/records/binary_save_handler.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// A folder of this process for the saved queue, removed at exit.
struct QueueFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orvana-fuzz-push-" + std::to_string(::getpid()));
    QueueFolder() { std::filesystem::create_directories(path); }
    ~QueueFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

void TakePollReply(const std::string& reply) {
    engine::PlayerPrefs::DeleteKey(engine::LongPollPushClient::kCursorKey);
    engine::FakeTransport& fake = engine::FakeTransport::Install();
    fake.ReplyToPrefix("http://push.fuzz/v1/poll", engine::FakeReply::Ok(reply));
    engine::LongPollPushClient client([] { return "http://push.fuzz/v1/"; });
    std::size_t delivered = 0;
    client.MessageReceived.AddListener([&](const engine::PushData& data) {
        ++delivered;
        std::size_t bytes = 0;
        for (const auto& [key, value] : data)
            bytes += key.size() + value.size();
        Require(bytes <= engine::LongPollPushClient::kMaxPayloadBytes);
        orvana::InAppNotification::FromMessage(data);
    });
    client.Start();
    for (int poll = 0; poll < 3; ++poll) {
        engine::Http::Poll(0);
        client.Poll(poll);
    }
    Require(delivered <= engine::LongPollPushClient::kMaxMessagesPerReply);
    engine::Http::SetTransport(nullptr);
}

void LoadSavedQueue(const std::string& bytes) {
    static const QueueFolder folder;
    const std::string name(orvana::NotificationReceiver::kFileName);
    std::ofstream(folder.path / name, std::ios::binary | std::ios::trunc) << bytes;
    orvana::BinarySaveHandler<orvana::NotificationData> store;
    const auto queue = store.LoadData(folder.path.string(), name);
    if (!queue)
        return;
    store.SaveData(folder.path.string(), name, *queue);
    const auto again = store.LoadData(folder.path.string(), name);
    Require(again && again->Notifications == queue->Notifications);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        return engine::PlayerPrefs::Open(":memory:");
    }();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TakePollReply(bytes);
    if (auto payload = engine::LongPollPushClient::ReadPayload(bytes, nullptr))
        orvana::InAppNotification::FromMessage(*payload);
    LoadSavedQueue(bytes);
    return 0;
}
