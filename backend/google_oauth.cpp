// The chooser page escapes every text it shows; the code exchange checks the PKCE verifier and
// the loopback redirect, and request bodies are logged with their secrets removed.
#include "backend/google_oauth.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "backend/auth_service.h"
#include "backend/digest.h"
#include "backend/text_codec.h"
#include "engine/codec/base64.h"
#include "engine/codec/percent_encoding.h"

namespace orvana::backend {
namespace {

using json = nlohmann::json;

// Single quotes pass through unchanged, so attribute values built with this must stand in double
// quotes, as they do below.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Shows the reason to the user instead of redirecting, which suits requests whose redirect address
// has not been accepted.
OAuthPage Refuse(int status, std::string_view why) {
    OAuthPage page;
    page.status = status;
    page.body = "<!doctype html><html><body><p>" + HtmlEscape(why) + "</p></body></html>";
    return page;
}

OAuthPage TokenError(std::string_view error, std::string_view description) {
    OAuthPage page;
    page.status = 400;
    page.content_type = "application/json; charset=utf-8";
    page.body = json{{"error", error}, {"error_description", description}}.dump();
    return page;
}

std::string S256(std::string_view verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
    return engine::Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// Keeps a query that the address already has: "/cb" is continued with "?", "/cb?x=1" with "&".
std::string WithQuery(const std::string& uri, const std::string& query) {
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace

// The prefixes end in a colon, so a port is mandatory. After it only the end or a slash may
// follow: "8400/cb" passes, while "123456" has too many digits. "80@host" is refused because a
// browser would read the part before the @ as a login and go to host.
bool GoogleOAuthStandIn::IsLoopbackRedirect(std::string_view uri) {
    for (std::string_view prefix : {"http://127.0.0.1:", "http://localhost:"}) {
        if (uri.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view rest = uri.substr(prefix.size());
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        return digits > 0 && digits <= 5 && (digits == rest.size() || rest[digits] == '/');
    }
    return false;
}

// Accepts a uid or an e-mail address, compared exactly. The account links and the grants use the
// uid.
const UserRecord* GoogleOAuthStandIn::FindUser(std::string_view account) const {
    for (const auto& user : content_.Users()) {
        if (user.uid == account || user.email == account)
            return &user;
    }
    return nullptr;
}

std::string GoogleOAuthStandIn::IdTokenFor(const UserRecord& user,
                                           const std::string& client_id) const {
    const std::int64_t now = AuthService::NowSeconds();
    const std::size_t space = user.name.rfind(' ');
    json claims = {
        {"iss", "https://accounts.google.com"},
        {"aud", client_id},
        {"sub", user.google_sub.empty() ? "local-" + user.uid : user.google_sub},
        {"email", user.email},
        {"email_verified", true},
        {"name", user.name},
        {"given_name", space == std::string::npos ? user.name : user.name.substr(0, space)},
        {"family_name", space == std::string::npos ? "" : user.name.substr(space + 1)},
        {"picture", user.picture},
        {"iat", now},
        {"exp", now + 3600}};
    // Unsigned, as the sign-in service of this back end takes Google tokens unsigned.
    return engine::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
           engine::Base64UrlEncode(claims.dump()) + ".";
}

OAuthPage GoogleOAuthStandIn::Authorize(std::string_view query) {
    const auto form = ParseForm(query);
    const std::string client_id = FormValue(form, "client_id");
    const std::string redirect_uri = FormValue(form, "redirect_uri");
    const std::string state = FormValue(form, "state");
    const std::string challenge = FormValue(form, "code_challenge");
    if (FormValue(form, "response_type") != "code" || client_id.empty())
        return Refuse(400, "Only the authorization code flow is offered here.");
    if (!IsLoopbackRedirect(redirect_uri))
        return Refuse(400,
                      "The redirect address must be a loopback address (http://127.0.0.1:PORT/).");
    if (FormValue(form, "code_challenge_method") != "S256" || challenge.size() < 43)
        return Refuse(400, "A PKCE challenge with the method S256 is required.");

    const std::string state_part = "state=" + engine::PercentEncodeQueryValue(state);
    if (FormValue(form, "cancel") == "1") {
        OAuthPage page;
        page.status = 302;
        page.location = WithQuery(redirect_uri, "error=access_denied&" + state_part);
        return page;
    }
    const std::string account = FormValue(form, "account");
    if (account.empty()) {
        std::string list;
        for (const auto& user : content_.Users()) {
            list += "<li><a href=\"?" + HtmlEscape(std::string(query)) +
                    "&amp;account=" + HtmlEscape(engine::PercentEncodeQueryValue(user.uid)) +
                    "\">" + HtmlEscape(user.name) + " (" + HtmlEscape(user.email) + ")</a></li>";
        }
        OAuthPage page;
        page.body =
            "<!doctype html><html><head><title>Choose an account</title></head><body>"
            "<h1>Choose an account</h1><p>to continue to Orvana Lab</p><ul>" +
            list + "</ul><p><a href=\"?" + HtmlEscape(std::string(query)) +
            "&amp;cancel=1\">Cancel</a></p></body></html>";
        return page;
    }
    const UserRecord* user = FindUser(account);
    if (!user)
        return Refuse(400, "No such account.");
    const std::string code = engine::Base64UrlEncode(RandomBytes(24));
    {
        std::lock_guard guard(lock_);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = grants_.begin(); it != grants_.end();) {
            it = it->second.expires < now ? grants_.erase(it) : std::next(it);
        }
        if (grants_.size() >= kMaxPendingCodes)
            return Refuse(503, "Too many sign-ins at once.");
        grants_[code] = {user->uid, client_id, redirect_uri, challenge, now + kCodeLifetime};
    }
    OAuthPage page;
    page.status = 302;
    page.location = WithQuery(redirect_uri, "code=" + code + "&" + state_part);
    return page;
}

OAuthPage GoogleOAuthStandIn::Token(std::string_view body) {
    const auto form = ParseForm(body);
    if (FormValue(form, "grant_type") != "authorization_code")
        return TokenError("unsupported_grant_type", "Only authorization_code is supported.");
    Grant grant;
    {
        std::lock_guard guard(lock_);
        auto it = grants_.find(FormValue(form, "code"));
        if (it == grants_.end() || it->second.expires < std::chrono::steady_clock::now())
            return TokenError("invalid_grant", "Bad or expired code.");
        grant = it->second;
        grants_.erase(it);  // a code is used once, whatever the outcome
    }
    if (FormValue(form, "client_id") != grant.client_id ||
        FormValue(form, "redirect_uri") != grant.redirect_uri)
        return TokenError("invalid_grant", "The client or redirect address does not match.");
    if (!ConstantTimeEqual(S256(FormValue(form, "code_verifier")), grant.challenge))
        return TokenError("invalid_grant", "The code verifier does not match the challenge.");
    const UserRecord* user = FindUser(grant.user_uid);
    if (!user)
        return TokenError("invalid_grant", "The account is gone.");
    OAuthPage page;
    page.content_type = "application/json; charset=utf-8";
    page.body = json{{"access_token", engine::Base64UrlEncode(RandomBytes(24))},
                     {"expires_in", 3599},
                     {"token_type", "Bearer"},
                     {"scope", "openid email profile"},
                     {"id_token", IdTokenFor(*user, grant.client_id)}}
                    .dump();
    return page;
}

// Makes a token request body fit for display by replacing the values of code and code_verifier.
// The other pieces keep their text and order, and a piece without "=" is copied whole.
std::string GoogleOAuthStandIn::RedactBody(std::string_view body) {
    std::string out;
    for (const auto& piece : SplitAt(body, '&')) {
        const std::size_t eq = piece.find('=');
        const std::string_view key = piece.substr(0, eq);
        out += out.empty() ? "" : "&";
        if (eq != std::string_view::npos && (key == "code" || key == "code_verifier"))
            out += std::string(key) + "=<redacted>";
        else
            out += std::string(piece);
    }
    return out;
}

}  // namespace orvana::backend
