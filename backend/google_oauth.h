// The stand-in for Google's sign-in of installed applications: an account chooser page at the
// authorization address that lists the sample users and answers with the redirect to the
// viewer's loopback address, and the token endpoint that exchanges the one-time code (checked
// against its PKCE challenge) for an ID token naming the chosen user.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backend/content_store.h"

namespace orvana::backend {

struct OAuthPage {
    int status = 200;
    std::string content_type = "text/html; charset=utf-8";
    std::string body;
    std::string location;  // set for a redirect (302)
};

class GoogleOAuthStandIn {
public:
    static constexpr std::size_t kMaxPendingCodes = 1000;
    static constexpr std::chrono::seconds kCodeLifetime{600};

    explicit GoogleOAuthStandIn(const ContentStore& content) : content_(content) {}

    // GET of the authorization address. Without a choice it is the chooser page; with
    // "account=UID" (a sample user's uid or e-mail) or "cancel=1" it redirects to the viewer.
    OAuthPage Authorize(std::string_view query);
    // POST of the token address (a form body); answers JSON.
    OAuthPage Token(std::string_view body);

    // A token body with its code and verifier reduced to "<redacted>" (for the journal).
    static std::string RedactBody(std::string_view body);
    // True for "http://127.0.0.1:PORT/..." and "http://localhost:PORT/...".
    static bool IsLoopbackRedirect(std::string_view uri);

private:
    struct Grant {
        std::string user_uid;
        std::string client_id;
        std::string redirect_uri;
        std::string challenge;
        std::chrono::steady_clock::time_point expires;
    };
    const UserRecord* FindUser(std::string_view account) const;
    std::string IdTokenFor(const UserRecord& user, const std::string& client_id) const;

    const ContentStore& content_;
    std::mutex lock_;
    std::map<std::string, Grant> grants_;  // by code
};

}  // namespace orvana::backend
