// The authentication service: turns a Google ID token into a signed-in user whose ID token is
// the bearer token of cloud function calls, renews that token before it expires and tells its
// listeners whenever it changes. The REST implementation speaks the identity service protocol
// ("accounts:signInWithIdp", "token") and keeps the user across runs in the preference store.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/net/http_request.h"

namespace engine {

// One asynchronous operation of the service, polled by its caller.
class AuthOperation {
public:
    enum class Status { WaitingForActivation, Running, Completed, Faulted, Canceled };

    Status GetStatus() const { return status_; }
    bool IsDone() const {
        return status_ == Status::Completed || status_ == Status::Faulted ||
               status_ == Status::Canceled;
    }
    const std::string& UserId() const { return user_id_; }
    const std::string& Token() const { return token_; }
    const std::string& ErrorText() const { return error_; }

    // For implementations and test doubles.
    void Complete(std::string userId, std::string token) {
        user_id_ = std::move(userId);
        token_ = std::move(token);
        status_ = Status::Completed;
    }
    void Fault(std::string error) {
        error_ = std::move(error);
        status_ = Status::Faulted;
    }
    void Cancel() { status_ = Status::Canceled; }
    void SetRunning() { status_ = Status::Running; }

private:
    Status status_ = Status::WaitingForActivation;
    std::string user_id_;
    std::string token_;
    std::string error_;
};

class AuthenticationService {
public:
    virtual ~AuthenticationService() = default;

    // "available" when the service can be used.
    virtual std::string CheckDependencies() { return "available"; }
    // Signs in with a Google credential (its ID token, no access token).
    virtual std::shared_ptr<AuthOperation> SignInWithGoogleIdToken(std::string_view idToken) = 0;
    // The current user's ID token; a forced refresh always asks the service for a new one.
    virtual std::shared_ptr<AuthOperation> GetIdToken(bool forceRefresh) = 0;
    // The signed-in user's identifier; none when nobody is signed in.
    virtual std::optional<std::string> CurrentUserId() const = 0;
    virtual void SignOut() = 0;
    // Drives the requests and the renewal schedule; called once per frame with the run's clock.
    virtual void Poll(double now) { (void)now; }

    // Raised (on the main thread, from Poll) whenever the user's ID token changed or is about
    // to expire.
    Event<> IdTokenChanged;
};

class RestAuthenticationService : public AuthenticationService {
public:
    // Preference key of the kept session (a credential: it holds the refresh token).
    static constexpr std::string_view kSessionKey = "AuthServiceSession";
    // A token is renewed this long before it expires (at half its life when that is shorter).
    static constexpr double kRenewAheadSeconds = 300;
    static constexpr double kRetrySeconds = 30;

    using BaseSource = std::function<std::string()>;
    // `base` gives the service's address ending in "/" ("http://host/auth/").
    explicit RestAuthenticationService(BaseSource base);

    std::shared_ptr<AuthOperation> SignInWithGoogleIdToken(std::string_view idToken) override;
    std::shared_ptr<AuthOperation> GetIdToken(bool forceRefresh) override;
    std::optional<std::string> CurrentUserId() const override;
    void SignOut() override;
    void Poll(double now) override;

private:
    struct Pending {
        std::shared_ptr<AuthOperation> operation;
        std::shared_ptr<HttpRequest> request;
        bool sign_in = false;
    };
    void LoadSession();
    void SaveSession() const;
    void TakeTokens(const std::string& userId, const std::string& idToken,
                    const std::string& refreshToken, double lifetimeSeconds);
    std::shared_ptr<HttpRequest> Send(std::string_view endpoint, std::string body,
                                      std::string_view contentType) const;

    BaseSource base_;
    bool loaded_ = false;
    std::string user_id_;
    std::string id_token_;
    std::string refresh_token_;
    double now_ = 0;
    double renew_at_ = std::numeric_limits<double>::infinity();
    double expires_at_ = 0;
    bool renew_now_ = false;  // a kept session: renew on the first Poll
    std::vector<Pending> pending_;
};

}  // namespace engine
