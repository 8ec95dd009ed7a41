// Replies are read under a size cap; a changed stream id starts the count over, and the last
// message number taken is kept in the preferences so a restart does not repeat messages.
#include "engine/account/push_messaging.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/codec/percent_encoding.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"

namespace engine {
namespace {

// A reply holds the messages after the client's cursor: the back end keeps 1000 of at most 4 KB.
constexpr std::size_t kMaxPushReplyBytes = 8 * 1024 * 1024;

// One message of a poll reply as read: its number, and its data entries in document order.
struct PolledMessage {
    bool has_seq = false;
    long long seq = 0;
    bool has_data = false;
    std::string why;  // why the data cannot be used; empty when it can
    std::size_t bytes = 0;
    PushData data;
};

// Reads a poll reply in one pass without building its tree, so that a wide object costs no more
// than a long one: the stream name, and each message of "messages" when it ends. Data entries are
// kept only while `keep_data` is set. A payload reader reads one data object alone.
class PollReplyReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit PollReplyReader(bool payload_only = false) : payload_only_(payload_only) {}

    std::function<void(PolledMessage&)> on_message;
    bool keep_data = true;
    std::optional<std::string> stream;
    bool has_messages = false;

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool) override { return Scalar(nullptr); }
    bool number_integer(number_integer_t value) override {
        if (AtKey(Role::Message, "seq")) {
            message_.has_seq = true;
            message_.seq = value;
            return true;
        }
        return Scalar(nullptr);
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (AtKey(Role::Message, "seq") &&
            value <= static_cast<number_unsigned_t>(std::numeric_limits<long long>::max()))
            return number_integer(static_cast<number_integer_t>(value));
        return Scalar(nullptr);
    }
    bool number_float(number_float_t, const string_t&) override { return Scalar(nullptr); }
    bool string(string_t& value) override { return Scalar(&value); }
    bool binary(binary_t&) override { return Scalar(nullptr); }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool key(string_t& name) override {
        frames_.back().key = name;
        return true;
    }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Role { Root, Messages, Message, Data, Other };
    struct Frame {
        Role role;
        std::string key;
    };

    bool AtKey(Role role, std::string_view key) const {
        return !frames_.empty() && frames_.back().role == role && frames_.back().key == key;
    }
    void BadData(const char* why) {
        if (message_.why.empty())
            message_.why = why;
    }
    // A string (or, given null, any other scalar) where the reader stands.
    bool Scalar(const std::string* text) {
        if (frames_.empty())
            return true;  // a reply that is not an object: no messages
        if (AtKey(Role::Root, "stream") && text) {
            stream = *text;
        } else if (AtKey(Role::Message, "data")) {
            message_.has_data = true;
            BadData("data is not an object");
        } else if (frames_.back().role == Role::Data) {
            AddEntry(text);
        }
        return true;
    }
    void AddEntry(const std::string* value) {
        if (!value) {
            BadData("a data value is not a string");
            return;
        }
        message_.bytes += frames_.back().key.size() + value->size();
        if (message_.bytes > LongPollPushClient::kMaxPayloadBytes)
            BadData("data larger than 4096 bytes");
        if (message_.why.empty() && keep_data)
            message_.data.emplace_back(frames_.back().key, *value);
    }
    bool Open(bool object) {
        Role role = Role::Other;
        if (frames_.empty()) {
            role = object ? (payload_only_ ? Role::Data : Role::Root) : Role::Other;
            if (payload_only_) {
                message_ = PolledMessage{};
                message_.has_data = true;
            }
            if (payload_only_ && !object)
                BadData("data is not an object");
        } else if (AtKey(Role::Root, "messages") && !object) {
            role = Role::Messages;
            has_messages = true;
        } else if (frames_.back().role == Role::Messages && object) {
            role = Role::Message;
            message_ = PolledMessage{};
        } else if (AtKey(Role::Message, "data")) {
            message_.has_data = true;
            message_.data.clear();
            message_.bytes = 0;
            message_.why.clear();
            if (object)
                role = Role::Data;
            else
                BadData("data is not an object");
        } else if (frames_.back().role == Role::Data) {
            BadData("a data value is not a string");
        }
        frames_.push_back({role, {}});
        return true;
    }
    bool Close() {
        const Role role = frames_.back().role;
        frames_.pop_back();
        if ((role == Role::Message || (payload_only_ && frames_.empty())) && on_message)
            on_message(message_);
        return true;
    }

    bool payload_only_;
    std::vector<Frame> frames_;
    PolledMessage message_;
};

// What one reading of a poll reply gives, counting from a cursor.
struct PollReplyRead {
    bool usable = false;  // a JSON object with a "messages" array
    std::optional<std::string> stream;
    long long after = 0;  // the last message number read
    std::vector<PushData> delivered;
    std::size_t dropped = 0;
};

// The first messages after `after` are kept, up to kMaxMessagesPerReply; the rest of the reply
// is passed over (and counted).
PollReplyRead ReadPollReply(const std::string& text, long long after) {
    PollReplyRead read;
    read.after = after;
    PollReplyReader reader;
    reader.on_message = [&](PolledMessage& message) {
        if (!message.has_seq || message.seq <= read.after)
            return;
        read.after = message.seq;
        if (read.delivered.size() == LongPollPushClient::kMaxMessagesPerReply) {
            ++read.dropped;
            reader.keep_data = false;
            return;
        }
        if (!message.has_data || !message.why.empty()) {
            Log::Warning("push message " + std::to_string(message.seq) +
                         " dropped: " + (message.has_data ? message.why : "no data"));
            return;
        }
        read.delivered.push_back(std::move(message.data));
    };
    read.usable = nlohmann::json::sax_parse(text, &reader) && reader.has_messages;
    read.stream = std::move(reader.stream);
    return read;
}

}  // namespace

LongPollPushClient::LongPollPushClient(BaseSource base) : base_(std::move(base)) {}

std::optional<PushData> LongPollPushClient::ReadPayload(const std::string& json, std::string* why) {
    PollReplyReader reader(true);
    std::optional<PolledMessage> read;
    reader.on_message = [&read](PolledMessage& message) { read = std::move(message); };
    const bool parsed = nlohmann::json::sax_parse(json, &reader);
    std::string reason = !parsed || !read ? "data is not an object" : read->why;
    if (reason.empty())
        return std::move(read->data);
    if (why)
        *why = std::move(reason);
    return std::nullopt;
}

void LongPollPushClient::Start() {
    if (started_)
        return;
    started_ = true;
    const std::string cursor = PlayerPrefs::GetString(kCursorKey);
    // The cursor is stored as "stream:number" and split at the last colon, so "a:b:17" gives
    // stream "a:b" and number 17.
    const std::size_t colon = cursor.rfind(':');
    if (colon != std::string::npos) {
        stream_ = cursor.substr(0, colon);
        try {
            after_ = std::stoll(cursor.substr(colon + 1));
        } catch (const std::exception&) {
            // stoll throws on text that is no number or is out of range. The stream was already
            // set, so both halves are cleared together.
            stream_.clear();
            after_ = 0;
        }
    }
}

void LongPollPushClient::Stop() {
    if (request_ && !request_->IsDone())
        request_->Abort();
    request_.reset();
    started_ = false;
    caught_up_ = false;
    back_off_ = 0;
    retry_at_ = 0;
}

void LongPollPushClient::Ask() {
    const std::string base = base_ ? base_() : std::string();
    if (base.empty())
        return;
    // Until a reply is read, what already waits is taken at once, so that a message sent before
    // the start arrives like any other reply instead of whenever a long poll happens to end.
    const int wait = caught_up_ ? kWaitSeconds : 0;
    request_waits_ = caught_up_;
    request_ = HttpRequest::Get(base + "poll?after=" + std::to_string(after_) + "&stream=" +
                                PercentEncodeQueryValue(stream_) + "&wait=" + std::to_string(wait));
    request_->SetTimeoutSeconds(wait + 10);
    request_->SetMaxResponseBytes(kMaxPushReplyBytes);
    Http::Send(request_);
}

void LongPollPushClient::TakeReply() {
    auto request = std::move(request_);
    PollReplyRead read;
    if (request->Result() == HttpResult::Success) {
        read = ReadPollReply(request->Text(), after_);
        // Another stream (the sender restarted): its messages count from the first.
        if (read.usable && read.stream && *read.stream != stream_)
            read = ReadPollReply(request->Text(), 0);
    }
    caught_up_ = read.usable;
    if (!read.usable) {
        back_off_ =
            back_off_ == 0 ? kFirstBackOffSeconds : std::min(back_off_ * 2, kMaxBackOffSeconds);
        retry_at_ = now_ + back_off_;
        return;
    }
    back_off_ = 0;
    if (read.stream)
        stream_ = *read.stream;
    after_ = read.after;
    if (read.dropped > 0)
        Log::Warning(std::to_string(read.dropped) + " push messages dropped: more than " +
                     std::to_string(kMaxMessagesPerReply) + " in one reply");
    for (const PushData& data : read.delivered)
        MessageReceived.Invoke(data);
    PlayerPrefs::SetString(kCursorKey, stream_ + ":" + std::to_string(after_));
}

void LongPollPushClient::Poll(double now) {
    // Stored first because TakeReply computes the retry time from it.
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
