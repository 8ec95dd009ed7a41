// The push messaging client: messages (a map of string keys to string values, in the sender's
// order) reach the viewer while it runs. The long-poll implementation holds one request to the
// push channel at a time, asks again as soon as it is answered, and backs off (1 s doubling to
// 60 s) after failures. Its first poll after a start, and the first after a failure, takes what
// already waits without waiting; later polls wait for new messages. A message whose data exceed
// 4 KB, the limit of real push payloads, is dropped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/net/http_request.h"

namespace engine {

using PushData = std::vector<std::pair<std::string, std::string>>;

class PushMessaging {
public:
    virtual ~PushMessaging() = default;
    // "available" when messages can be received.
    virtual std::string CheckDependencies() { return "available"; }
    // Asks for the permission to notify; the callback gets "" on success or an error text.
    virtual void RequestPermission(std::function<void(const std::string& error)> done) {
        if (done)
            done("");
    }
    // Connects (once) and keeps receiving; called when the receiver starts.
    virtual void Start() {}
    // Closes the channel until the next Start: the offline mode makes no server calls.
    virtual void Stop() {}
    virtual void Poll(double now) { (void)now; }
    // True while a long-lived request waits for new messages (the headless clock does not wait
    // for it); a poll answered at once is an ordinary request.
    virtual bool HoldsRequest() const { return false; }

    // Raised on the main thread, from Poll.
    Event<const PushData&> MessageReceived;
    Event<const std::string&> TokenReceived;
};

class LongPollPushClient : public PushMessaging {
public:
    static constexpr std::size_t kMaxPayloadBytes = 4096;
    static constexpr std::size_t kMaxMessagesPerReply = 20;
    static constexpr double kFirstBackOffSeconds = 1;
    static constexpr double kMaxBackOffSeconds = 60;
    static constexpr int kWaitSeconds = 20;
    // Preference key of the last message taken, so a restart does not show it again.
    static constexpr std::string_view kCursorKey = "PushChannelCursor";

    using BaseSource = std::function<std::string()>;
    // `base` gives the push channel's address ending in "/" ("http://host/push/v1/").
    explicit LongPollPushClient(BaseSource base);

    void Start() override;
    // The waiting request is cancelled; the cursor stays for the next Start.
    void Stop() override;
    void Poll(double now) override;
    bool HoldsRequest() const override { return request_ && !request_->IsDone() && request_waits_; }
    bool Started() const { return started_; }
    double CurrentBackOff() const { return back_off_; }

    // The data of one message as sent: a JSON object of strings within the size limit, else
    // none (the reason in `why`).
    static std::optional<PushData> ReadPayload(const std::string& json, std::string* why);

private:
    void Ask();
    void TakeReply();

    BaseSource base_;
    bool started_ = false;
    bool token_sent_ = false;
    std::shared_ptr<HttpRequest> request_;
    bool request_waits_ = false;
    bool caught_up_ = false;  // a reply was read since the last start or failure
    std::string stream_;
    long long after_ = 0;
    double now_ = 0;
    double retry_at_ = 0;
    double back_off_ = 0;
};

}  // namespace engine
