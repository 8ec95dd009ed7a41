// Replies and errors use the field names and error shape of the public authentication REST API
// ({"error": {"code", "message", "errors", "status"}}), so a client written for it works here.
#include "backend/auth_service.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "backend/digest.h"
#include "backend/text_codec.h"
#include "backend/untrusted_json.h"
#include "engine/codec/base64.h"
#include "engine/codec/hex.h"
#include "engine/codec/percent_encoding.h"

namespace orvana::backend {
namespace {

using nlohmann::json;

// Limit for the Google ID token, the refresh token and this service's own ID tokens. It is tested
// before a token is split, decoded or hashed; exactly 16384 bytes still pass, since the tests use
// >.
constexpr std::size_t kMaxTokenBytes = 16 * 1024;

// The message goes out twice, at the top of the error and inside its list. 404 alone gets
// "notFound" and "NOT_FOUND"; another code, such as 400, gets "invalid" and "INVALID_ARGUMENT".
AuthReply Error(int code, const std::string& message) {
    json error = {{"code", code},
                  {"message", message},
                  {"errors", json::array({{{"message", message},
                                           {"domain", "global"},
                                           {"reason", code == 404 ? "notFound" : "invalid"}}})},
                  {"status", code == 404 ? "NOT_FOUND" : "INVALID_ARGUMENT"}};
    return {code, WriteJson(json{{"error", error}})};
}

// A missing key and a value of another type both read as empty, so {"sub": 5} is refused just like
// a payload without "sub".
std::string TextOf(const json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Takes one dot-separated part of a token through base64, JSON and the object test. Callers can
// look up keys in the result at once, because an array or a bare number has already become
// nullopt.
std::optional<json> DecodeJsonPart(std::string_view part) {
    auto bytes = engine::Base64Decode(part);
    json value;
    if (!bytes || !ParseUntrustedJson(*bytes, value) || !value.is_object())
        return std::nullopt;
    return value;
}

}  // namespace

// Gathers the claims and insists on "sub" alone; issuer, audience and expiry are judged later by
// GoogleTokenProblem. The header and signature parts are not decoded.
std::optional<GoogleIdentity> ReadGoogleIdToken(std::string_view token) {
    if (token.size() > kMaxTokenBytes)
        return std::nullopt;
    auto parts = SplitAt(token, '.');
    // "header.payload" is enough, so a token without a third part still parses; CheckIdToken, by
    // contrast, wants exactly three.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    auto payload = DecodeJsonPart(parts[1]);
    if (!payload)
        return std::nullopt;
    GoogleIdentity identity{TextOf(*payload, "sub"),
                            TextOf(*payload, "email"),
                            TextOf(*payload, "name"),
                            TextOf(*payload, "picture"),
                            TextOf(*payload, "iss"),
                            {},
                            std::nullopt};
    // "sub" is the key of the account lookup and the source of a new account's id, so it cannot be
    // empty. The other texts may be.
    if (identity.sub.empty())
        return std::nullopt;
    if (auto aud = payload->find("aud"); aud != payload->end()) {
        if (aud->is_string()) {
            identity.audiences.push_back(aud->get<std::string>());
        } else if (aud->is_array()) {
            // Entries of another type are passed over. If no text is left, the empty list makes
            // GoogleTokenProblem refuse the token.
            for (const auto& one : *aud) {
                if (one.is_string())
                    identity.audiences.push_back(one.get<std::string>());
            }
        }
    }
    if (auto exp = payload->find("exp"); exp != payload->end() && exp->is_number()) {
        double seconds = exp->get<double>();
        // Casting a double outside the range of int64 is undefined, so such values leave `expires`
        // unset: an "exp" of 1e18 is later reported as having no expiry time. A fraction is cut
        // off, 1000.9 becoming 1000.
        if (seconds > -1e15 && seconds < 1e15)
            identity.expires = static_cast<std::int64_t>(seconds);
    }
    return identity;
}

// Tests issuer, audience and expiry in that order and reports the first that fails. SignInWithIdp
// puts the text into its error message.
std::string GoogleTokenProblem(const GoogleIdentity& identity, const AuthSettings& settings,
                               std::int64_t now) {
    // The issuers Google's own token checks accept.
    if (identity.issuer != "https://accounts.google.com" &&
        identity.issuer != "accounts.google.com")
        return "The Google id_token was not issued by Google.";
    const auto& allowed = settings.google_client_ids;
    // One shared id is enough. none_of is true for an empty range, so a token without audiences is
    // refused, as is every token when no client ids are allowed.
    if (std::none_of(identity.audiences.begin(), identity.audiences.end(), [&](const auto& aud) {
            return std::find(allowed.begin(), allowed.end(), aud) != allowed.end();
        }))
        return "The Google id_token was issued to another application.";
    if (!identity.expires)
        return "The Google id_token has no expiry time.";
    // The expiry second itself is already too late: with "exp" 1000 the token passes at 999 and
    // fails at 1000.
    if (*identity.expires <= now)
        return "The Google id_token has expired.";
    return {};
}

// A field present with no value looks the same as an absent one, so RefreshToken answers
// "refresh_token=" with the same error as a form without that field.
std::string FormValue(const std::vector<std::pair<std::string, std::string>>& fields,
                      std::string_view key) {
    for (const auto& [name, value] : fields) {
        if (name == key)
            return value;
    }
    return {};
}

// Splits first and decodes afterwards, so escaped separators stay inside their value:
// "a=1%262&b=3" gives a = "1&2" and b = "3".
std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view text) {
    // A malformed escape is kept as written rather than dropping the field.
    auto decode = [](std::string_view part) {
        return engine::PercentDecodeQueryValue(part).value_or(std::string(part));
    };
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto field : SplitAt(text, '&')) {
        // "a=1&&b=2" gives two fields, and an empty text gives none, which SignInWithIdp reports
        // as a missing post body.
        if (field.empty())
            continue;
        // Only the first "=" divides, so "t=a=b" gives t = "a=b". Without one, substr takes the
        // whole piece as the name and the value is empty.
        std::size_t equals = field.find('=');
        fields.emplace_back(
            decode(field.substr(0, equals)),
            equals == std::string_view::npos ? std::string() : decode(field.substr(equals + 1)));
    }
    return fields;
}

// The store is held by reference and must outlive the service.
AuthService::AuthService(StateStore& state, AuthSettings settings)
    : state_(state), settings_(std::move(settings)) {
    // Anyone can compute an HMAC under an empty key, so construction fails before a token could be
    // signed with one.
    if (settings_.signing_key.empty())
        throw std::invalid_argument("empty signing key");
}

// Uses the system clock because the result is compared with, and written into, expiry times
// counted since 1970; a steady clock has no such origin.
std::int64_t AuthService::NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The endpoint must match exactly, without a trailing slash. The path prefix and the HTTP method
// are dealt with by the caller.
AuthReply AuthService::Handle(std::string_view endpoint, std::string_view body) const {
    if (endpoint == "accounts:signInWithIdp")
        return SignInWithIdp(body);
    if (endpoint == "token")
        return RefreshToken(body);
    return Error(404, "NOT_FOUND");
}

// Works from the outside in: JSON, the form inside it, the provider, the token, its claims. State
// is first written in AccountFor, so a refused request leaves no account or token behind.
AuthReply AuthService::SignInWithIdp(std::string_view body) const {
    json request;
    if (!ParseUntrustedJson(body, request) || !request.is_object()) {
        return Error(400, "INVALID_JSON_PAYLOAD");
    }
    // "postBody" is a form packed into a JSON string. If it is missing or not a string, TextOf
    // gives an empty text and the form has no fields.
    auto post_body = ParseForm(TextOf(request, "postBody"));
    if (post_body.empty())
        return Error(400, "MISSING_OR_INVALID_POST_BODY");
    if (FormValue(post_body, "providerId") != "google.com") {
        return Error(400, "INVALID_PROVIDER_ID : Provider Id is not supported.");
    }
    auto identity = ReadGoogleIdToken(FormValue(post_body, "id_token"));
    if (!identity)
        return Error(400, "INVALID_IDP_RESPONSE : Unable to parse Google id_token");
    if (std::string problem = GoogleTokenProblem(*identity, settings_, NowSeconds());
        !problem.empty())
        return Error(400, "INVALID_IDP_RESPONSE : " + problem);

    bool is_new = false;
    // Saves the account before the tokens are made: RefreshToken and CheckIdToken both look it up
    // again by the id that the tokens lead to.
    Account account = AccountFor(*identity, is_new);
    // These are Google's values as received. The reply's own fields come from the saved account,
    // so the two can differ when that account already had a name or picture.
    json raw_user_info = {{"sub", identity->sub},
                          {"email", identity->email},
                          {"name", identity->name},
                          {"picture", identity->picture}};
    // "expiresIn" is a decimal text ("3600" by default) and "rawUserInfo" is JSON inside a string,
    // not a nested object.
    json reply = {
        {"kind", "identitytoolkit#VerifyAssertionResponse"},
        {"federatedId", "https://accounts.google.com/" + identity->sub},
        {"providerId", "google.com"},
        {"localId", account.user_id},
        {"email", account.email},
        {"emailVerified", true},
        {"displayName", account.name},
        {"photoUrl", account.picture},
        {"idToken", MintIdToken(account, NowSeconds())},
        {"refreshToken", IssueRefreshToken(account)},
        {"expiresIn", std::to_string(settings_.token_lifetime.count())},
        {"rawUserInfo", WriteJson(raw_user_info)},
        {"isNewUser", is_new},
    };
    return {200, WriteJson(reply)};
}

AuthReply AuthService::RefreshToken(std::string_view body) const {
    std::vector<std::pair<std::string, std::string>> fields;
    json request;
    // Both body formats end up as the same field list, so the checks below exist once. Text such
    // as "grant_type=refresh_token" is not JSON and goes to ParseForm.
    if (ParseUntrustedJson(body, request) && request.is_object()) {
        for (const char* key : {"grant_type", "refresh_token"})
            fields.emplace_back(key, TextOf(request, key));
    } else {
        fields = ParseForm(body);
    }
    std::string grant_type = FormValue(fields, "grant_type");
    std::string refresh_token = FormValue(fields, "refresh_token");
    if (grant_type.empty())
        return Error(400, "MISSING_GRANT_TYPE");
    if (grant_type != "refresh_token")
        return Error(400, "INVALID_GRANT_TYPE");
    if (refresh_token.empty())
        return Error(400, "MISSING_REFRESH_TOKEN");
    if (refresh_token.size() > kMaxTokenBytes)
        return Error(400, "INVALID_REFRESH_TOKEN");
    // The store knows tokens by their SHA-256 text. This must stay the same digest as in
    // IssueRefreshToken, or tokens issued earlier are no longer found.
    auto owner = state_.RefreshTokenOwner(Sha256Hex(refresh_token));
    if (!owner)
        return Error(400, "INVALID_REFRESH_TOKEN");
    auto account = state_.FindAccount(*owner);
    if (!account)
        return Error(400, "USER_NOT_FOUND");
    // One ID token is sent under two names, "access_token" and "id_token". The refresh token goes
    // back unchanged and stays usable.
    std::string id_token = MintIdToken(*account, NowSeconds());
    json reply = {
        {"access_token", id_token},
        {"expires_in", std::to_string(settings_.token_lifetime.count())},
        {"token_type", "Bearer"},
        {"refresh_token", refresh_token},
        {"id_token", id_token},
        {"user_id", account->user_id},
        {"project_id", settings_.project_id},
    };
    return {200, WriteJson(reply)};
}

// Looks by Google's "sub" first and by email second. An account found by email without a "sub"
// receives it below, so the next sign-in finds it directly.
Account AuthService::AccountFor(const GoogleIdentity& identity, bool& is_new) const {
    auto account = state_.FindAccountByGoogleSub(identity.sub);
    if (!account && !identity.email.empty())
        account = state_.FindAccountByEmail(identity.email);
    is_new = !account;
    if (!account) {
        // The id is the first 28 hex digits of the digest of "sub", so the same Google user gets
        // the same id again even with a new state file.
        account = Account{Sha256Hex(identity.sub).substr(0, 28), identity.sub, identity.email,
                          identity.name, identity.picture};
    } else {
        // Accounts from the content file keep their own fields; Google fills the gaps.
        if (account->google_sub.empty())
            account->google_sub = identity.sub;
        if (account->email.empty())
            account->email = identity.email;
        if (account->name.empty())
            account->name = identity.name;
        if (account->picture.empty())
            account->picture = identity.picture;
    }
    state_.SaveAccount(*account);
    return *account;
}

// 32 random bytes become 64 hex digits. The caller gets the token itself and the store only its
// digest, so it cannot be read back from there later.
std::string AuthService::IssueRefreshToken(const Account& account) const {
    std::string token = engine::HexEncode(RandomBytes(32));
    state_.AddRefreshToken(Sha256Hex(token), account.user_id);
    return token;
}

// The signature covers the encoded text "header.payload", not the JSON, so a check can use the
// parts as received. Issued at 1000 with a lifetime of 3600, the token expires at 4600.
std::string AuthService::MintIdToken(const Account& account, std::int64_t issued_at) const {
    json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    json identities = {{"google.com", json::array({account.google_sub})},
                       {"email", json::array({account.email})}};
    // CheckIdToken compares "iss", "aud", "sub" and "exp" with what is written here; change both
    // together.
    json payload = {
        {"iss", "https://securetoken.google.com/" + settings_.project_id},
        {"aud", settings_.project_id},
        {"auth_time", issued_at},
        {"user_id", account.user_id},
        {"sub", account.user_id},
        {"iat", issued_at},
        {"exp", issued_at + settings_.token_lifetime.count()},
        {"email", account.email},
        {"email_verified", true},
        {"name", account.name},
        {"picture", account.picture},
        {"firebase", {{"identities", identities}, {"sign_in_provider", "google.com"}}},
    };
    std::string signed_part = engine::Base64UrlEncode(WriteJson(header)) + "." +
                              engine::Base64UrlEncode(WriteJson(payload));
    return signed_part + "." +
           engine::Base64UrlEncode(HmacSha256(settings_.signing_key, signed_part));
}

TokenCheck AuthService::CheckBearer(std::string_view authorization) const {
    constexpr std::string_view kBearer = "Bearer ";
    if (authorization.empty())
        return {TokenStatus::Missing, {}, {}};
    // "Bearer" without the space, another scheme or other capitals are malformed. substr stops at
    // the end of a short text, so the comparison just fails.
    if (authorization.substr(0, kBearer.size()) != kBearer)
        return {TokenStatus::Malformed, {}, {}};
    std::string_view token = authorization.substr(kBearer.size());
    if (token.empty())
        return {TokenStatus::Missing, {}, {}};
    return CheckIdToken(token);
}

// The signature is verified before the claims are read. A signed token with an unfit claim still
// ends as malformed, without a subject.
TokenCheck AuthService::CheckIdToken(std::string_view token) const {
    TokenCheck malformed{TokenStatus::Malformed, {}, {}};
    if (token.size() > kMaxTokenBytes)
        return malformed;
    auto parts = SplitAt(token, '.');
    if (parts.size() != 3)
        return malformed;
    auto header = DecodeJsonPart(parts[0]);
    auto payload = DecodeJsonPart(parts[1]);
    auto signature = engine::Base64Decode(parts[2]);
    if (!header || !payload || !signature || TextOf(*header, "alg") != "HS256")
        return malformed;
    std::string signed_part = std::string(parts[0]) + "." + std::string(parts[1]);
    if (!ConstantTimeEqual(*signature, HmacSha256(settings_.signing_key, signed_part))) {
        return malformed;
    }
    std::string subject = TextOf(*payload, "sub");
    auto exp = payload->find("exp");
    // "exp" must be a JSON integer, as MintIdToken writes it; 4600.0 is refused here, though
    // ReadGoogleIdToken would take it.
    if (subject.empty() || exp == payload->end() || !exp->is_number_integer() ||
        TextOf(*payload, "aud") != settings_.project_id ||
        TextOf(*payload, "iss") != "https://securetoken.google.com/" + settings_.project_id) {
        return malformed;
    }
    // The subject stays in the result so that the journal can name whose token ran out.
    if (exp->get<std::int64_t>() <= NowSeconds())
        return {TokenStatus::Expired, subject, {}};
    // A token can outlast its account, so a good signature alone does not make it valid.
    auto account = state_.FindAccount(subject);
    if (!account)
        return {TokenStatus::UnknownAccount, subject, {}};
    return {TokenStatus::Valid, subject, std::move(account)};
}

// Expired tokens and those of unknown accounts are also recorded by subject, since CheckIdToken
// fills it in for both.
std::string AuthService::JournalAuthorization(std::string_view authorization) const {
    TokenCheck check = CheckBearer(authorization);
    return check.subject.empty() ? "invalid" : check.subject;
}

}  // namespace orvana::backend
