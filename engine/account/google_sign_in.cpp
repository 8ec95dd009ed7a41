// The sign-in's stages, advanced from Poll(): a redirect without this attempt's state is refused,
// and the account is read from the ID token the exchange returns.
#include "engine/account/google_sign_in.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

#include "engine/account/reply_fields.h"
#include "engine/codec/base64.h"
#include "engine/codec/percent_encoding.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/services/url_opener.h"

namespace engine {
namespace {

// Upper limit on the token endpoint's reply, 65536 bytes.
constexpr std::size_t kMaxTokenReplyBytes = 64 * 1024;

// Throws when the generator fails, because the verifier and state built from these bytes must be
// unpredictable.
std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes for the sign-in");
    return bytes;
}

}  // namespace

// Returns the decoded value of the first pair whose decoded key matches: "code=a%20b&state=x" with
// key "code" gives "a b". A missing key, a pair without "=" and a value that cannot be decoded all
// give an empty string, so callers cannot tell these apart.
std::string QueryValue(std::string_view query, std::string_view key) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (engine::PercentDecodeQueryValue(pair.substr(0, eq)) == key)
            return eq == std::string_view::npos
                       ? std::string()
                       : engine::PercentDecodeQueryValue(pair.substr(eq + 1)).value_or("");
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

// The verifier stays here until the code exchange, while the browser's address carries only its
// challenge. The state is drawn separately, so showing it in the redirect reveals nothing about
// the verifier.
PkceParameters PkceParameters::Generate() {
    PkceParameters p;
    p.verifier = Base64UrlEncode(RandomBytes(32));
    p.challenge = ChallengeFor(p.verifier);
    p.state = Base64UrlEncode(RandomBytes(16));
    return p;
}

// Hashes the verifier's text as sent, not the random bytes behind it, since the token endpoint
// repeats the same hash on the text it receives.
std::string PkceParameters::ChallengeFor(std::string_view verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
    return Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

namespace {

// The claims of a JSON Web Token (its middle part), or a value that is not an object.
nlohmann::json IdTokenClaims(std::string_view idToken) {
    // The claims lie between the first two dots. In "aa.bbb.cc" the dots are at 2 and 6, so three
    // characters from position 3 are taken. If either dot is missing, second is npos.
    const std::size_t first = idToken.find('.');
    const std::size_t second =
        first == std::string_view::npos ? first : idToken.find('.', first + 1);
    if (second == std::string_view::npos)
        return nullptr;
    // A part that fails to decode becomes empty text, which parses to a discarded value rather
    // than throwing.
    return nlohmann::json::parse(
        Base64Decode(idToken.substr(first + 1, second - first - 1)).value_or(""), nullptr, false);
}

}  // namespace

// An empty result means the token passed. Other results are worded to follow "the ID token" in the
// log line Poll writes.
std::string IdTokenProblem(std::string_view idToken, std::string_view clientId, double nowSeconds) {
    const nlohmann::json claims = IdTokenClaims(idToken);
    if (!claims.is_object())
        return "cannot be read";
    const std::string issuer = StringField(claims, "iss");
    // Google's issuer may appear with or without the scheme.
    if (issuer != "https://accounts.google.com" && issuer != "accounts.google.com")
        return "comes from another issuer";
    const auto audience = claims.find("aud");
    // The audience may be a single string or an array; in an array it is enough that one entry
    // equals the client ID.
    const bool ours =
        audience != claims.end() &&
        ((audience->is_string() && *audience == clientId) ||
         (audience->is_array() && std::find(audience->begin(), audience->end(),
                                            nlohmann::json(clientId)) != audience->end()));
    if (!ours)
        return "is meant for another application";
    const auto expiry = claims.find("exp");
    if (expiry == claims.end() || !expiry->is_number())
        return "carries no expiry";
    // The expiry is in seconds since the Unix epoch. The skew allowance tolerates a local clock
    // running somewhat ahead, and the token is refused from exactly expiry plus skew onward.
    if (expiry->get<double>() + kIdTokenClockSkewSeconds <= nowSeconds)
        return "has expired";
    return {};
}

std::string IdTokenProblem(std::string_view idToken, std::string_view clientId) {
    // Wall-clock time is needed to compare with the token's expiry; the clock passed to Poll would
    // not do.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return IdTokenProblem(idToken, clientId, now);
}

// Performs no checks of its own, so Poll runs IdTokenProblem first. If the claims cannot be read,
// only Token is filled in.
GoogleAccount AccountFromIdToken(std::string_view idToken) {
    GoogleAccount account;
    account.Token = std::string(idToken);
    const nlohmann::json payload = IdTokenClaims(idToken);
    if (!payload.is_object())
        return account;
    account.Id = StringField(payload, "sub");
    account.Email = StringField(payload, "email");
    account.DisplayName = StringField(payload, "name");
    account.FamilyName = StringField(payload, "family_name");
    account.PhotoUrl = StringField(payload, "picture");
    return account;
}

LoopbackGoogleSignIn::LoopbackGoogleSignIn(SettingsSource settings, UrlOpener* opener)
    : settings_source_(std::move(settings)), opener_(opener) {}

// Starting again replaces an attempt under way: its request is aborted and its callbacks are
// dropped without being called. The failure callback may run before this returns, when settings
// are missing, the port cannot be opened or the browser does not start.
void LoopbackGoogleSignIn::SignIn(std::string_view webClientId, Success onSuccess,
                                  Failure onFailure) {
    if (exchange_ && !exchange_->IsDone())
        exchange_->Abort();
    exchange_.reset();
    listener_.Close();
    on_success_ = std::move(onSuccess);
    on_failure_ = std::move(onFailure);
    settings_ = settings_source_ ? settings_source_() : OAuthSettings{};
    client_id_ = std::string(webClientId);
    // No time is passed in here, so the first Poll starts the timeout.
    started_at_ = -1;
    stage_ = Stage::WaitingForRedirect;
    // Listen comes last, so no port is opened when an address is missing.
    if (settings_.authorizationUrl.empty() || settings_.tokenUrl.empty() || !listener_.Listen()) {
        Finish(false, {}, std::string(GoogleSignInErrors::Unavailable));
        return;
    }
    pkce_ = PkceParameters::Generate();
    // Known only once the listener is open, and kept because the code exchange must repeat the
    // same value.
    redirect_uri_ = listener_.RedirectUri();
    // Settings may already carry a query: "/auth" is continued with "?", "/auth?x=1" with "&".
    const char separator = settings_.authorizationUrl.find('?') == std::string::npos ? '?' : '&';
    const std::string url = settings_.authorizationUrl + separator +
                            "response_type=code&client_id=" + PercentEncodeQueryValue(client_id_) +
                            "&redirect_uri=" + PercentEncodeQueryValue(redirect_uri_) +
                            "&scope=" + PercentEncodeQueryValue("openid email profile") +
                            "&code_challenge=" + pkce_.challenge + "&code_challenge_method=S256" +
                            "&state=" + pkce_.state;
    UrlOpener& opener = opener_ ? *opener_ : UrlOpener::Current();
    if (!opener.Open(url))
        Finish(false, {}, std::string(GoogleSignInErrors::Unavailable));
}

// Advances the attempt by at most one stage per call and does not wait for the network; the
// callbacks run from here through Finish.
void LoopbackGoogleSignIn::Poll(double now) {
    if (stage_ == Stage::Idle)
        return;
    if (started_at_ < 0)
        started_at_ = now;
    if (stage_ == Stage::WaitingForRedirect) {
        // This limit covers only the wait for the browser. Started at 10 with a limit of 120, the
        // attempt fails at 130. The exchange has its own 30-second request timeout.
        if (now - started_at_ >= settings_.timeoutSeconds) {
            Finish(false, {}, std::string(GoogleSignInErrors::TimedOut));
            return;
        }
        auto query = listener_.Poll();
        if (!query)
            return;
        // A redirect that does not carry this attempt's state is not ours (any local program
        // can reach the port): refuse it and go on waiting for the browser's.
        if (QueryValue(*query, "state") != pkce_.state) {
            listener_.Answer(400, "Sign-in refused.");
            Log::Warning("sign-in redirect ignored: it does not carry this sign-in's state");
            return;
        }
        const std::string error = QueryValue(*query, "error");
        const std::string code = QueryValue(*query, "code");
        // Either an error or a missing code ends the attempt, but only "access_denied" is reported
        // as the user cancelling.
        if (!error.empty() || code.empty()) {
            listener_.Answer(200, "Sign-in cancelled.");
            Finish(false, {},
                   std::string(error == "access_denied" ? GoogleSignInErrors::Cancelled
                                                        : GoogleSignInErrors::ExchangeFailed));
            return;
        }
        // The browser gets its answer before the listener closes, and no further redirect is
        // needed.
        listener_.Answer(200, "Signed in to Orvana Lab.");
        listener_.Close();
        // The verifier shows that this exchange belongs to the attempt whose challenge the browser
        // carried.
        const std::string body =
            "grant_type=authorization_code&code=" + PercentEncodeQueryValue(code) +
            "&code_verifier=" + pkce_.verifier +
            "&redirect_uri=" + PercentEncodeQueryValue(redirect_uri_) +
            "&client_id=" + PercentEncodeQueryValue(client_id_);
        exchange_ =
            HttpRequest::Post(settings_.tokenUrl, body, "application/x-www-form-urlencoded");
        exchange_->SetMaxResponseBytes(kMaxTokenReplyBytes);
        exchange_->SetTimeoutSeconds(30);
        Http::Send(exchange_);
        stage_ = Stage::Exchanging;
        return;
    }
    if (!exchange_->IsDone())
        return;
    // A failed request becomes null JSON and so ends the same way as a reply without an ID token.
    auto reply = exchange_->Result() == HttpResult::Success
                     ? nlohmann::json::parse(exchange_->Text(), nullptr, false)
                     : nlohmann::json();
    const std::string id_token = reply.is_object() ? StringField(reply, "id_token") : std::string();
    exchange_.reset();
    if (id_token.empty()) {
        Finish(false, {}, std::string(GoogleSignInErrors::ExchangeFailed));
        return;
    }
    if (const std::string why = IdTokenProblem(id_token, client_id_); !why.empty()) {
        Log::Warning("sign-in refused: the ID token " + why);
        Finish(false, {}, std::string(GoogleSignInErrors::ExchangeFailed));
        return;
    }
    Finish(true, AccountFromIdToken(id_token), {});
}

// Does nothing when idle; otherwise the failure callback runs with Cancelled before this returns.
void LoopbackGoogleSignIn::Cancel() {
    if (stage_ == Stage::Idle)
        return;
    if (exchange_ && !exchange_->IsDone())
        exchange_->Abort();
    exchange_.reset();
    Finish(false, {}, std::string(GoogleSignInErrors::Cancelled));
}

// Every attempt that is not replaced by a new SignIn ends here. The stage is reset and the
// callbacks are moved out before either runs, so a callback can call SignIn again without its new
// callbacks being wiped, and none is called twice.
void LoopbackGoogleSignIn::Finish(bool ok, const GoogleAccount& account, const std::string& error) {
    listener_.Close();
    stage_ = Stage::Idle;
    Success success = std::move(on_success_);
    Failure failure = std::move(on_failure_);
    on_success_ = {};
    on_failure_ = {};
    if (ok && success)
        success(account);
    if (!ok && failure)
        failure(error);
}

}  // namespace engine
