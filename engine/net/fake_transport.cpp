// A rule answers a limited number of times or always; replies may wait a number of polls, so
// tests can see a request while it is still running.
#include "engine/net/fake_transport.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/net/http.h"

namespace engine {

FakeReply FakeReply::Ok(std::string body, HttpHeaders headers) {
    FakeReply reply;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

FakeReply FakeReply::Status(long status, std::string body) {
    FakeReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Advance checks connection_error before headers and body, so this reply delivers neither.
FakeReply FakeReply::NetworkError(std::string error) {
    FakeReply reply;
    reply.connection_error = std::move(error);
    return reply;
}

FakeTransport& FakeTransport::Install() {
    auto transport = std::make_unique<FakeTransport>();
    // Moving the unique_ptr does not move the object, so the reference stays good for as long as
    // Http keeps this transport.
    FakeTransport& fake = *transport;
    Http::SetTransport(std::move(transport));
    return fake;
}

FakeTransport::~FakeTransport() {
    auto active = std::move(active_);
    active_.clear();
    for (Active& a : active)
        FinishAborted(*a.request);
}

void FakeTransport::ReplyToUrl(std::string url, FakeReply reply, int times) {
    ReplyWhen([url = std::move(url)](const HttpRequest& r) { return r.Url() == url; },
              std::move(reply), times);
}

void FakeTransport::ReplyToPrefix(std::string prefix, FakeReply reply, int times) {
    ReplyWhen(
        [prefix = std::move(prefix)](const HttpRequest& r) { return r.Url().starts_with(prefix); },
        std::move(reply), times);
}

// Rules are tried in the order they were added, so a specific rule must come before a broader one
// that also matches.
void FakeTransport::ReplyWhen(Matcher matcher, FakeReply reply, int times) {
    rules_.push_back({std::move(matcher), std::move(reply), times});
}

// Searches all requests accepted by Start, in starting order, including finished and cancelled
// ones.
std::vector<std::shared_ptr<HttpRequest>> FakeTransport::RequestsTo(const std::string& url) const {
    std::vector<std::shared_ptr<HttpRequest>> found;
    for (const auto& request : started_) {
        if (request->Url() == url)
            found.push_back(request);
    }
    return found;
}

// Counts rules, not uses: one rule with 3 uses left adds 1.
std::size_t FakeTransport::PendingRules() const {
    return static_cast<std::size_t>(std::count_if(
        rules_.begin(), rules_.end(), [](const Rule& rule) { return rule.uses_left > 0; }));
}

void FakeTransport::Start(std::shared_ptr<HttpRequest> request) {
    if (!request || !MarkSent(*request, this))
        return;
    started_.push_back(request);
    // The first matching rule with uses left answers. With two rules for one URL, the first good
    // for a single use, the first request gets the first reply and the second request gets the
    // other.
    for (Rule& rule : rules_) {
        if (rule.uses_left <= 0 || !rule.matcher(*request))
            continue;
        if (rule.uses_left != kAlways)
            --rule.uses_left;
        active_.push_back({request, rule.reply, rule.reply.delay_polls});
        return;
    }
    // An unmatched request is queued as a network error with no delay, so it fails in a Poll, like
    // a scripted error, and not inside Start.
    active_.push_back({request,
                       FakeReply::NetworkError("No scripted reply for " + request->Method() + " " +
                                               request->Url()),
                       0});
}

void FakeTransport::Cancel(HttpRequest& request) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [&](const Active& a) { return a.request.get() == &request; });
    if (it == active_.end())
        return;
    // The active entry may hold the last reference, so the request is kept alive past the erase.
    auto keep = it->request;
    active_.erase(it);
    FinishAborted(*keep);
}

void FakeTransport::Poll(double) {
    // Replies are delivered against a snapshot, so requests started meanwhile wait a poll.
    auto current = std::move(active_);
    active_.clear();
    std::vector<Active> still_active;
    for (Active& active : current) {
        // A request can have been finished since it was queued, for instance by code reacting to
        // an earlier reply in this loop; it is dropped without a second outcome.
        if (active.request->IsDone())
            continue;
        if (!Advance(active))
            still_active.push_back(std::move(active));
    }
    // Requests started during the loop landed in active_, so they are appended behind the running
    // ones; plain assignment would lose them.
    still_active.insert(still_active.end(), std::make_move_iterator(active_.begin()),
                        std::make_move_iterator(active_.end()));
    active_ = std::move(still_active);
}

// Takes a request one poll further and returns true once it has its outcome. With polls_left at 2,
// two calls only count down and the third begins the reply.
bool FakeTransport::Advance(Active& active) {
    HttpRequest& request = *active.request;
    const FakeReply& reply = active.reply;
    if (active.polls_left > 0) {
        --active.polls_left;
        return false;
    }
    if (reply.connection_error) {
        Release(request);
        Fail(request, HttpResult::ConnectionError, *reply.connection_error);
        return true;
    }
    // Headers go out once, ahead of the first piece of the body, however many polls the body
    // takes.
    if (!active.headers_sent) {
        active.headers_sent = true;
        ClearResponseHeaders(request);
        for (const auto& [name, value] : reply.headers)
            AddResponseHeader(request, name, value);
    }
    // Applies just to requests that download to a file; for others the body is delivered as usual.
    if (reply.write_error && request.DownloadPath()) {
        FailBody(request,
                 "Cannot write " + request.DownloadPath()->string() + ": " +
                     std::strerror(*reply.write_error),
                 *reply.write_error);
        Release(request);
        CompleteWithStatus(request, reply.status);
        return true;
    }
    // Without a stall point the limit is the whole body. A 10-byte body stalling after 6 with
    // chunks of 4 sends 4, then 2, then nothing, and stays active until cancelled.
    std::size_t limit = reply.stall_after_bytes.value_or(reply.body.size());
    limit = std::min(limit, reply.body.size());
    std::size_t chunk = reply.chunk_bytes ? reply.chunk_bytes : reply.body.size();
    // The inner min keeps the unsigned subtraction from wrapping if more than limit has been sent.
    std::size_t count = std::min(chunk, limit - std::min(limit, active.sent_bytes));
    bool accepted =
        ReceiveBody(request, std::string_view(reply.body).substr(active.sent_bytes, count));
    active.sent_bytes += count;
    ReportProgress(request, active.sent_bytes, reply.body.size());
    // A refused piece ends the reply early. An empty body is finished at once, since 0 bytes sent
    // already reaches its size.
    bool finished = !accepted || active.sent_bytes >= reply.body.size();
    if (!finished)
        return false;
    Release(request);
    CompleteWithStatus(request, reply.status);
    return true;
}

}  // namespace engine
