// The push channel: messages (a JSON object of strings, at most 4096 bytes of keys and values,
// the limit of real push payloads) are numbered in the order sent and kept for the run (the
// newest 1000); viewers long-poll for those after the last number they took.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace orvana::backend {

class PushChannel {
public:
    static constexpr std::size_t kMaxPayloadBytes = 4096;
    static constexpr std::size_t kKeptMessages = 1000;
    static constexpr int kMaxWaitSeconds = 25;

    PushChannel();

    // Queues a message; returns its number, or 0 with `error` set when the data are not a JSON
    // object of strings within the size limit.
    std::int64_t Send(std::string_view data, std::string* error);
    // The messages after `after` as {"stream", "messages": [{"seq", "data"}]}, waiting up to
    // `wait_seconds` for one. A `stream` other than this run's starts from the first message.
    // `stop` is asked every few milliseconds whether to give up.
    std::string Poll(std::int64_t after, std::string_view stream, int wait_seconds,
                     const std::function<bool()>& stop);
    const std::string& Stream() const { return stream_; }

private:
    struct Message {
        std::int64_t seq;
        std::string data;  // compact JSON
    };
    std::string Reply(std::int64_t after) const;

    std::string stream_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Message> messages_;
    std::int64_t last_seq_ = 0;
};

}  // namespace orvana::backend
