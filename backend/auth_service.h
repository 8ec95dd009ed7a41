// The sign-in service: exchanges a Google ID token for an account and its ID and refresh tokens
// (the "signInWithIdp" and "token" REST calls), and checks the bearer tokens of cloud function
// calls. ID tokens are JSON Web Tokens signed with HMAC-SHA-256 under a configurable key.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/state_store.h"

namespace orvana::backend {

// The account a Google ID token names and whom it was issued by and to: its payload, read
// without checking a signature.
struct GoogleIdentity {
    std::string sub;
    std::string email;
    std::string name;
    std::string picture;
    std::string issuer;                   // "iss"
    std::vector<std::string> audiences;   // "aud": one text or a list of them
    std::optional<std::int64_t> expires;  // "exp", seconds since 1970
};
std::optional<GoogleIdentity> ReadGoogleIdToken(std::string_view token);

struct AuthSettings {
    std::string project_id = "orvana-lab-local";
    std::string signing_key;  // must not be empty
    std::chrono::seconds token_lifetime{3600};
    // The OAuth client ids of the applications whose Google sign-ins are taken (the viewer's).
    std::vector<std::string> google_client_ids = {"orvana-viewer-local"};
};

// Why a Google ID token may not sign in (expired, issued by someone else or for another
// application); empty when it may. now: seconds since 1970.
std::string GoogleTokenProblem(const GoogleIdentity& identity, const AuthSettings& settings,
                               std::int64_t now);

enum class TokenStatus { Valid, Missing, Malformed, Expired, UnknownAccount };

struct TokenCheck {
    TokenStatus status = TokenStatus::Missing;
    std::string subject;             // set when the signature holds
    std::optional<Account> account;  // set when Valid
};

// An HTTP answer of the sign-in service: status and JSON text.
struct AuthReply {
    int status = 200;
    std::string body;
};

// Form fields ("a=1&b=x%20y") in their order; '+' reads as a space.
std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view text);
// The value of the first field named `key`; empty when there is none.
std::string FormValue(const std::vector<std::pair<std::string, std::string>>& fields,
                      std::string_view key);

class AuthService {
public:
    AuthService(StateStore& state, AuthSettings settings);

    // POST /auth/v1/<endpoint>, endpoint "accounts:signInWithIdp" or "token".
    AuthReply Handle(std::string_view endpoint, std::string_view body) const;

    // Checks an Authorization header value "Bearer <ID token>".
    TokenCheck CheckBearer(std::string_view authorization) const;
    TokenCheck CheckIdToken(std::string_view token) const;
    std::string MintIdToken(const Account& account, std::int64_t issued_at) const;

    // What the journal records for an Authorization header: the subject of a token whose
    // signature holds, otherwise "invalid".
    std::string JournalAuthorization(std::string_view authorization) const;

    const AuthSettings& Settings() const { return settings_; }
    static std::int64_t NowSeconds();

private:
    AuthReply SignInWithIdp(std::string_view body) const;
    AuthReply RefreshToken(std::string_view body) const;
    Account AccountFor(const GoogleIdentity& identity, bool& is_new) const;
    std::string IssueRefreshToken(const Account& account) const;

    StateStore& state_;
    AuthSettings settings_;
};

}  // namespace orvana::backend
