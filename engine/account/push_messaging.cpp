// Replies are read under a size cap; a changed stream id starts the count over, and the last
// message number taken is kept in the preferences so a restart does not repeat messages.
#include "engine/account/push_messaging.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/codec/percent_encoding.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"

namespace engine {
namespace {

// A reply holds a handful of messages of at most 4 KB each.
constexpr std::size_t kMaxPushReplyBytes = 256 * 1024;

}  // namespace

LongPollPushClient::LongPollPushClient(BaseSource base) : base_(std::move(base)) {}

std::optional<PushData> LongPollPushClient::ReadPayload(const std::string& json, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<PushData> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const auto data = nlohmann::ordered_json::parse(json, nullptr, false);
    if (!data.is_object())
        return fail("data is not an object");
    PushData entries;
    std::size_t bytes = 0;
    for (const auto& [key, value] : data.items()) {
        if (!value.is_string())
            return fail("a data value is not a string");
        bytes += key.size() + value.get_ref<const std::string&>().size();
        if (bytes > kMaxPayloadBytes)
            return fail("data larger than 4096 bytes");
        entries.emplace_back(key, value.get<std::string>());
    }
    return entries;
}

void LongPollPushClient::Start() {
    if (started_)
        return;
    started_ = true;
    const std::string cursor = PlayerPrefs::GetString(kCursorKey);
    const std::size_t colon = cursor.rfind(':');
    if (colon != std::string::npos) {
        stream_ = cursor.substr(0, colon);
        try {
            after_ = std::stoll(cursor.substr(colon + 1));
        } catch (const std::exception&) {
            stream_.clear();
            after_ = 0;
        }
    }
}

void LongPollPushClient::Ask() {
    const std::string base = base_ ? base_() : std::string();
    if (base.empty())
        return;
    request_ = HttpRequest::Get(base + "poll?after=" + std::to_string(after_) +
                                "&stream=" + PercentEncodeQueryValue(stream_) +
                                "&wait=" + std::to_string(kWaitSeconds));
    request_->SetTimeoutSeconds(kWaitSeconds + 10);
    request_->SetMaxResponseBytes(kMaxPushReplyBytes);
    Http::Send(request_);
}

void LongPollPushClient::TakeReply() {
    auto request = std::move(request_);
    const auto reply = request->Result() == HttpResult::Success
                           ? nlohmann::ordered_json::parse(request->Text(), nullptr, false)
                           : nlohmann::ordered_json();
    if (!reply.is_object() || !reply.contains("messages") || !reply["messages"].is_array()) {
        back_off_ =
            back_off_ == 0 ? kFirstBackOffSeconds : std::min(back_off_ * 2, kMaxBackOffSeconds);
        retry_at_ = now_ + back_off_;
        return;
    }
    back_off_ = 0;
    if (reply.contains("stream") && reply["stream"].is_string()) {
        std::string stream = reply["stream"].get<std::string>();
        if (stream != stream_) {
            stream_ = std::move(stream);
            after_ = 0;
        }
    }
    for (const auto& message : reply["messages"]) {
        if (!message.is_object() || !message.contains("seq") || !message["seq"].is_number_integer())
            continue;
        const long long seq = message["seq"].get<long long>();
        if (seq <= after_)
            continue;
        after_ = seq;
        std::string why;
        auto data = message.contains("data") ? ReadPayload(message["data"].dump(), &why)
                                             : std::optional<PushData>();
        if (!data) {
            Log::Warning("push message " + std::to_string(seq) +
                         " dropped: " + (why.empty() ? "no data" : why));
            continue;
        }
        MessageReceived.Invoke(*data);
    }
    PlayerPrefs::SetString(kCursorKey, stream_ + ":" + std::to_string(after_));
}

void LongPollPushClient::Poll(double now) {
    now_ = now;
    if (!started_)
        return;
    if (!token_sent_) {
        token_sent_ = true;
        TokenReceived.Invoke("long-poll");
    }
    if (request_) {
        if (request_->IsDone())
            TakeReply();
        else
            return;
    }
    if (!request_ && now >= retry_at_)
        Ask();
}

}  // namespace engine
