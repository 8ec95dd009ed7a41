// The REST service's replies are read under a size cap; a failed renewal is tried again a little
// later while the old token still works, and a kept session is renewed at once if it expired.
#include "engine/account/authentication_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/account/reply_fields.h"
#include "engine/codec/percent_encoding.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"

namespace engine {
namespace {

// Send puts this cap, 65536 bytes, on both sign-in and renewal requests.
constexpr std::size_t kMaxAuthReplyBytes = 64 * 1024;

// Reads a duration sent either as a JSON number or as text, so 3600 and "3600" both give 3600. A
// missing key, another type or text that std::stod rejects gives 0, which TakeTokens replaces with
// its default lifetime.
double Seconds(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

}  // namespace

RestAuthenticationService::RestAuthenticationService(BaseSource base) : base_(std::move(base)) {}

void RestAuthenticationService::LoadSession() {
    if (loaded_)
        return;
    // Set before reading, so an absent or unreadable session is looked up only once.
    loaded_ = true;
    // With exceptions turned off, bad text yields a discarded value, which is not an object and so
    // counts as no session.
    const auto kept = nlohmann::json::parse(PlayerPrefs::GetString(kSessionKey), nullptr, false);
    if (!kept.is_object())
        return;
    user_id_ = StringField(kept, "uid");
    refresh_token_ = StringField(kept, "refresh");
    // Half a session is useless: renewal needs the refresh token, and a non-empty user_id_ is what
    // marks someone as signed in. Both are cleared together to keep that rule.
    if (user_id_.empty() || refresh_token_.empty()) {
        user_id_.clear();
        refresh_token_.clear();
        return;
    }
    // The kept ID token may have expired while the viewer was closed: renew it at once.
    renew_now_ = true;
}

// An empty user_id_ removes the stored session, which is how SignOut erases it. The ID token is
// not stored, so after a restart a new one must be fetched with the refresh token.
void RestAuthenticationService::SaveSession() const {
    if (user_id_.empty()) {
        PlayerPrefs::DeleteKey(kSessionKey);
    } else {
        PlayerPrefs::SetString(
            kSessionKey, nlohmann::json{{"uid", user_id_}, {"refresh", refresh_token_}}.dump());
    }
    PlayerPrefs::Save();
}

std::shared_ptr<HttpRequest> RestAuthenticationService::Send(std::string_view endpoint,
                                                             std::string body,
                                                             std::string_view contentType) const {
    auto request =
        HttpRequest::Post((base_ ? base_() : std::string()) + "v1/" + std::string(endpoint),
                          std::move(body), contentType);
    request->SetMaxResponseBytes(kMaxAuthReplyBytes);
    Http::Send(request);
    return request;
}

std::shared_ptr<AuthOperation> RestAuthenticationService::SignInWithGoogleIdToken(
    std::string_view idToken) {
    // Loading first keeps a later lazy load from overwriting the new user with the stored one.
    LoadSession();
    auto operation = std::make_shared<AuthOperation>();
    // postBody is a form-encoded string inside the JSON, so the token is percent-encoded before
    // JSON quoting is applied.
    const nlohmann::json body{
        {"postBody", "id_token=" + PercentEncodeQueryValue(idToken) + "&providerId=google.com"},
        {"requestUri", "http://localhost"},
        {"returnSecureToken", true}};
    pending_.push_back(
        {operation, Send("accounts:signInWithIdp", body.dump(), "application/json"), true});
    return operation;
}

// The returned operation may already be done: faulted when nobody is signed in, completed when the
// token in memory will do. Otherwise Poll finishes it when the reply arrives.
std::shared_ptr<AuthOperation> RestAuthenticationService::GetIdToken(bool forceRefresh) {
    LoadSession();
    auto operation = std::make_shared<AuthOperation>();
    if (user_id_.empty()) {
        operation->Fault("no signed-in user");
        return operation;
    }
    // now_ is the time of the latest Poll, the same clock expires_at_ was computed from. After a
    // restart id_token_ is empty, so even an unforced call goes to the service.
    if (!forceRefresh && !id_token_.empty() && now_ < expires_at_) {
        operation->Complete(user_id_, id_token_);
        return operation;
    }
    pending_.push_back(
        {operation,
         Send("token",
              "grant_type=refresh_token&refresh_token=" + PercentEncodeQueryValue(refresh_token_),
              "application/x-www-form-urlencoded"),
         false});
    return operation;
}

std::optional<std::string> RestAuthenticationService::CurrentUserId() const {
    // The lazy load fills in members, hence the cast; without it a query made before the first
    // Poll would miss a stored session.
    const_cast<RestAuthenticationService*>(this)->LoadSession();
    if (user_id_.empty())
        return std::nullopt;
    return user_id_;
}

void RestAuthenticationService::SignOut() {
    LoadSession();
    // Cancelling each operation lets callers that wait on IsDone stop waiting.
    for (auto& pending : pending_) {
        pending.request->Abort();
        pending.operation->Cancel();
    }
    pending_.clear();
    user_id_.clear();
    id_token_.clear();
    refresh_token_.clear();
    // Infinity means no renewal is scheduled, because no clock value reaches it.
    renew_at_ = std::numeric_limits<double>::infinity();
    renew_now_ = false;
    SaveSession();
}

void RestAuthenticationService::TakeTokens(const std::string& userId, const std::string& idToken,
                                           const std::string& refreshToken,
                                           double lifetimeSeconds) {
    user_id_ = userId;
    id_token_ = idToken;
    // A reply may leave out the refresh token; the current one then stays in use.
    if (!refreshToken.empty())
        refresh_token_ = refreshToken;
    const double lifetime = lifetimeSeconds > 0 ? lifetimeSeconds : 3600;
    expires_at_ = now_ + lifetime;
    // With a lifetime of 3600 taken at time 100, the token expires at 3700 and renewal is due at
    // 3400. With a lifetime of 400, the half-life wins over 400 - 300, so renewal is due after 200
    // seconds.
    renew_at_ = now_ + std::max(lifetime - kRenewAheadSeconds, lifetime / 2);
    SaveSession();
}

void RestAuthenticationService::Poll(double now) {
    // Set first, because TakeTokens and the retry time below are computed from it.
    now_ = now;
    LoadSession();
    // Finished requests first, so a renewal notice sees the newest token.
    std::vector<Pending> finished;
    // Finished requests move to the back in the order they were sent, then out of pending_. A
    // listener called in the loop below can therefore call GetIdToken, which appends to pending_,
    // without disturbing the iteration.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [](const Pending& p) { return !p.request->IsDone(); });
    std::move(split, pending_.end(), std::back_inserter(finished));
    pending_.erase(split, pending_.end());
    for (Pending& done : finished) {
        // The retry time is set before the outcome is known; a successful renewal overwrites it in
        // TakeTokens. A failure at 3400 leaves renewal due at 3430.
        const HttpRequest& request = *done.request;
        // A failed renewal is tried again a little later, while the old token still works.
        if (!done.sign_in && !user_id_.empty())
            renew_at_ = std::min(renew_at_, now_ + kRetrySeconds);
        // These results leave no reply worth parsing. Other failures go on, since the service may
        // explain its refusal in the body.
        if (request.Result() == HttpResult::ConnectionError ||
            request.Result() == HttpResult::DataProcessingError) {
            done.operation->Fault("network error: " + request.Error());
            continue;
        }
        const auto reply = nlohmann::json::parse(request.Text(), nullptr, false);
        if (request.Result() != HttpResult::Success || !reply.is_object()) {
            std::string message = "the sign-in service refused the request";
            if (reply.is_object() && reply.contains("error") && reply["error"].is_object())
                message = StringField(reply["error"], "message");
            done.operation->Fault(message);
            continue;
        }
        std::string uid, id_token, refresh;
        double lifetime = 0;
        // The two endpoints use different names for the same values.
        if (done.sign_in) {
            uid = StringField(reply, "localId");
            id_token = StringField(reply, "idToken");
            refresh = StringField(reply, "refreshToken");
            lifetime = Seconds(reply, "expiresIn");
        } else {
            uid = StringField(reply, "user_id");
            id_token = StringField(reply, "id_token");
            refresh = StringField(reply, "refresh_token");
            lifetime = Seconds(reply, "expires_in");
            // A renewal reply without a user is taken to be for the current one.
            if (uid.empty())
                uid = user_id_;
        }
        // Nothing has been stored yet, so the previous token and session stay as they were.
        if (uid.empty() || id_token.empty()) {
            done.operation->Fault("the sign-in service sent no token");
            continue;
        }
        // The token changed: listeners hear it before the operation completes.
        TakeTokens(uid, id_token, refresh, lifetime);
        IdTokenChanged.Invoke();
        done.operation->Complete(uid, id_token);
    }
    // A kept session's notice waits until someone listens (the first screen may have no one).
    const bool renew_kept = renew_now_ && IdTokenChanged.ListenerCount() > 0;
    // This only raises the notice; a listener has to request the new token through GetIdToken,
    // forcing it while the old one is still valid.
    if (!user_id_.empty() && (renew_kept || now >= renew_at_)) {
        renew_now_ = false;
        // Cleared before the notice so that it is not raised again every frame. TakeTokens or a
        // failed renewal sets the next time.
        renew_at_ = std::numeric_limits<double>::infinity();
        IdTokenChanged.Invoke();
    }
}

}  // namespace engine
