// Each run has its own random stream id, so a viewer polling with a number from an earlier run
// starts over instead of missing messages.
#include "backend/push_channel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include "backend/digest.h"
#include "engine/codec/hex.h"

namespace orvana::backend {

// Send checks a JSON object, numbers it and stores it under lock_, then wakes the pollers; Poll
// sleeps on changed_ until a number above the caller's exists, and Reply turns the kept messages
// into JSON. The stream id is drawn once here and never changes, so it is read without the lock.
PushChannel::PushChannel() : stream_(engine::HexEncode(RandomBytes(8))) {}

std::int64_t PushChannel::Send(std::string_view data, std::string* error) {
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return std::int64_t(0);
    };
    // Bounds the parsing work at 65536 bytes; blanks and escapes may make the text longer than the
    // payload counted below.
    if (data.size() > 64 * 1024)
        return fail("data larger than 4096 bytes");
    const auto object = nlohmann::ordered_json::parse(data, nullptr, false);
    // With exceptions off, broken JSON yields a discarded value, which is no object either.
    if (!object.is_object())
        return fail("data must be a JSON object of strings");
    std::size_t bytes = 0;
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string())
            return fail("data must be a JSON object of strings");
        bytes += key.size() + value.get_ref<const std::string&>().size();
    }
    if (bytes > kMaxPayloadBytes)
        return fail("data larger than 4096 bytes");
    std::lock_guard guard(lock_);
    messages_.push_back({++last_seq_, object.dump()});
    while (messages_.size() > kKeptMessages)
        messages_.pop_front();
    changed_.notify_all();
    return last_seq_;
}

// The caller must hold lock_. Nothing is escaped here, because stream_ is hex and the stored data
// is already JSON.
std::string PushChannel::Reply(std::int64_t after) const {
    std::string list;
    for (const Message& message : messages_) {
        if (message.seq <= after)
            continue;
        list += (list.empty() ? "" : ",") + std::string(R"({"seq":)") +
                std::to_string(message.seq) + R"(,"data":)" + message.data + "}";
    }
    return R"({"stream":")" + stream_ + R"(","messages":[)" + list + "]}";
}

std::string PushChannel::Poll(std::int64_t after, std::string_view stream, int wait_seconds,
                              const std::function<bool()>& stop) {
    if (stream != stream_)
        after = 0;
    // A wait of 60 becomes 25, and -3 becomes 0, which replies at once.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::seconds(std::clamp(wait_seconds, 0, kMaxWaitSeconds));
    std::unique_lock guard(lock_);
    while (last_seq_ <= after && std::chrono::steady_clock::now() < until) {
        if (stop && stop())
            break;
        // Releases the lock so that Send can get in; the short timeout lets stop be asked again.
        changed_.wait_for(guard, std::chrono::milliseconds(20));
    }
    return Reply(after);
}

}  // namespace orvana::backend
