// Google sign-in as an installed application does it (OAuth 2.0 authorization code with PKCE and
// a loopback redirect, RFC 8252): open the system browser at the authorization address, take the
// one redirect on 127.0.0.1, check its state, exchange the code for tokens and read the account
// from the ID token once its issuer, audience and expiry check out. A redirect without this
// attempt's state is ignored. Callbacks run on the main thread, from Poll(). Codes, verifiers
// and tokens are never logged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/account/loopback_redirect_listener.h"
#include "engine/net/http_request.h"

namespace engine {

class UrlOpener;

// The account the sign-in hands over; every field a string.
struct GoogleAccount {
    std::string Id;     // the Google account identifier ("sub")
    std::string Token;  // the Google ID token
    std::string Email;
    std::string DisplayName;
    std::string FamilyName;
    std::string PhotoUrl;
};

// Error texts a failed sign-in reports.
struct GoogleSignInErrors {
    static constexpr std::string_view Cancelled = "12501";  // Google's status for a cancel
    static constexpr std::string_view TimedOut = "timed out";
    static constexpr std::string_view ExchangeFailed = "code exchange failed";
    static constexpr std::string_view Unavailable = "sign-in unavailable";
};

class GoogleSignIn {
public:
    using Success = std::function<void(const GoogleAccount&)>;
    using Failure = std::function<void(const std::string& error)>;

    virtual ~GoogleSignIn() = default;
    // Starts a sign-in; a running one is abandoned (its callbacks never run).
    virtual void SignIn(std::string_view webClientId, Success onSuccess, Failure onFailure) = 0;
    // Drives the sign-in; called once per frame with the run's clock.
    virtual void Poll(double now) { (void)now; }
    // The user gives up a running sign-in: it fails as a cancelled one (GoogleSignInErrors::
    // Cancelled); nothing happens when none is running.
    virtual void Cancel() {}
};

struct OAuthSettings {
    std::string authorizationUrl;
    std::string tokenUrl;
    double timeoutSeconds = 300;  // from opening the browser to the redirect
};

// The PKCE pair and state of one attempt.
struct PkceParameters {
    std::string verifier;   // 43 characters of base64url
    std::string challenge;  // base64url(SHA-256(verifier))
    std::string state;
    static PkceParameters Generate();
    static std::string ChallengeFor(std::string_view verifier);
};

// The value of one key of a query ("a=1&b=x%20y"), percent-decoded; empty when absent.
std::string QueryValue(std::string_view query, std::string_view key);
// The account in an ID token's payload (read without a signature check: the token came from
// the token endpoint over the connection just made); the Token field is the token itself.
GoogleAccount AccountFromIdToken(std::string_view idToken);
// What an OpenID client checks of an ID token from its token endpoint: Google's issuer, this
// client among the audience, and an expiry still ahead (within kIdTokenClockSkewSeconds of the
// device's clock, Unix seconds). Empty when the token passes, else why it does not.
inline constexpr double kIdTokenClockSkewSeconds = 300;
std::string IdTokenProblem(std::string_view idToken, std::string_view clientId, double nowSeconds);
std::string IdTokenProblem(std::string_view idToken, std::string_view clientId);

class LoopbackGoogleSignIn : public GoogleSignIn {
public:
    using SettingsSource = std::function<OAuthSettings()>;
    // `opener` is asked for the browser each time (the process-wide one by default).
    explicit LoopbackGoogleSignIn(SettingsSource settings, UrlOpener* opener = nullptr);

    void SignIn(std::string_view webClientId, Success onSuccess, Failure onFailure) override;
    void Poll(double now) override;
    void Cancel() override;
    bool InProgress() const { return stage_ != Stage::Idle; }

private:
    enum class Stage { Idle, WaitingForRedirect, Exchanging };
    void Finish(bool ok, const GoogleAccount& account, const std::string& error);

    SettingsSource settings_source_;
    UrlOpener* opener_ = nullptr;
    OAuthSettings settings_;
    Stage stage_ = Stage::Idle;
    LoopbackRedirectListener listener_;
    PkceParameters pkce_;
    std::string client_id_;
    std::string redirect_uri_;
    double started_at_ = -1;  // set by the first Poll after SignIn
    std::shared_ptr<HttpRequest> exchange_;
    Success on_success_;
    Failure on_failure_;
};

}  // namespace engine
