// A transport for unit tests: records every request it is given and answers from a script of
// replies, matched by exact address, address prefix or predicate. A request nothing matches
// fails as a connection error naming its address, so a missing script line shows up at once.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_transport.h"

namespace engine {

struct FakeReply {
    long status = 200;
    std::string body;
    HttpHeaders headers;
    // When set, the request fails as a connection error with this text instead.
    std::optional<std::string> connection_error;
    // Polls that pass before the reply starts (0: answered at the first Poll after Start).
    int delay_polls = 0;
    // When not 0, the body arrives this many bytes per Poll, with progress against its length.
    std::size_t chunk_bytes = 0;
    // When set, the body stops arriving after this many bytes and the request never completes
    // (until aborted): a stalled download.
    std::optional<std::size_t> stall_after_bytes;
    // When set, a download's body cannot be written to its file: the write fails with this error
    // number (ENOSPC: a full disk) and the request ends as a data processing error.
    std::optional<int> write_error;

    static FakeReply Ok(std::string body, HttpHeaders headers = {});
    static FakeReply Status(long status, std::string body = {});
    static FakeReply NetworkError(std::string error = "Could not resolve host");
    FakeReply& WithHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    FakeReply& DelayPolls(int polls) {
        delay_polls = polls;
        return *this;
    }
    FakeReply& ChunkBytes(std::size_t bytes) {
        chunk_bytes = bytes;
        return *this;
    }
    FakeReply& StallAfterBytes(std::size_t bytes) {
        stall_after_bytes = bytes;
        return *this;
    }
    FakeReply& WriteFails(int error_number) {
        write_error = error_number;
        return *this;
    }
};

class FakeTransport : public HttpTransport {
public:
    using Matcher = std::function<bool(const HttpRequest&)>;
    static constexpr int kAlways = std::numeric_limits<int>::max();

    // Installs a new fake transport as engine::Http's transport and returns it.
    static FakeTransport& Install();
    FakeTransport() = default;
    // Requests still waiting for their reply end as aborted.
    ~FakeTransport() override;

    // Scripts a reply for the next `times` requests that match. Rules are tried in the order they
    // were added; the first one with uses left answers.
    void ReplyToUrl(std::string url, FakeReply reply, int times = 1);
    void ReplyToPrefix(std::string prefix, FakeReply reply, int times = 1);
    void ReplyWhen(Matcher matcher, FakeReply reply, int times = 1);

    // Every request started, in order.
    const std::vector<std::shared_ptr<HttpRequest>>& Requests() const { return started_; }
    // Requests started for this exact address.
    std::vector<std::shared_ptr<HttpRequest>> RequestsTo(const std::string& url) const;
    // Scripted rules that still have uses left (kAlways rules count as unused forever).
    std::size_t PendingRules() const;

    void Start(std::shared_ptr<HttpRequest> request) override;
    void Cancel(HttpRequest& request) override;
    void Poll(double max_wait_seconds) override;
    int ActiveCount() const override { return static_cast<int>(active_.size()); }

private:
    struct Rule {
        Matcher matcher;
        FakeReply reply;
        int uses_left;
    };
    struct Active {
        std::shared_ptr<HttpRequest> request;
        FakeReply reply;
        int polls_left;
        std::size_t sent_bytes = 0;
        bool headers_sent = false;
    };

    // Delivers the next part of the reply; true when the request is finished.
    bool Advance(Active& active);

    std::vector<Rule> rules_;
    std::vector<std::shared_ptr<HttpRequest>> started_;
    std::vector<Active> active_;
};

}  // namespace engine
