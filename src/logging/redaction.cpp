// Redaction scans the text four times: the user information of addresses, registered secrets
// (longest first), the token after "Bearer", then anything shaped like a JWT ("eyJ" + two dots
// between base64url runs).
#include "src/logging/redaction.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/net/url_encoding.h"

namespace orvana {
namespace {

// Guards the deque in Secrets(), which holds no lock of its own: every access here takes this
// mutex first. Being a function-local static, it is built on first use, whatever the order in
// which other statics start.
std::mutex& SecretsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Kept in registration order, oldest at the front, which is what lets AddSecret drop the oldest
// with pop_front.
std::deque<std::string>& Secrets() {
    static std::deque<std::string> secrets;
    return secrets;
}

bool IsBase64Url(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Characters of a bearer token (RFC 6750 b64token).
bool IsTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
           c == '~' || c == '+' || c == '/' || c == '=';
}

std::string ReplaceSecrets(std::string text) {
    std::vector<std::string> secrets;
    {
        // The list is copied under the lock, so sorting and searching run without holding up a
        // thread that registers a secret.
        std::lock_guard lock(SecretsMutex());
        secrets.assign(Secrets().begin(), Secrets().end());
    }
    // With "abcdef" and "abcdefgh" both registered, replacing the shorter one first would leave
    // "gh" in the text.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& secret : secrets) {
        // The search resumes behind the marker just written. Otherwise a registered "redacted"
        // would be found inside its own replacement and the loop would never end.
        for (std::size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + kRedacted.size())) {
            text.replace(at, secret.size(), kRedacted);
        }
    }
    return text;
}

std::string ReplaceBearerTokens(std::string text) {
    constexpr std::string_view word = "bearer";
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        // The word must not continue a longer token, so "forbearer" is passed over; letter case is
        // ignored.
        bool match = at == 0 || !IsTokenChar(text[at - 1]);
        for (std::size_t i = 0; match && i < word.size(); ++i)
            match = std::tolower(static_cast<unsigned char>(text[at + i])) == word[i];
        if (!match)
            continue;
        std::size_t begin = at + word.size();
        std::size_t blanks = begin;
        while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t'))
            ++blanks;
        // At least one space or tab must follow, so "bearers" and "bearer:" are left alone.
        if (blanks == begin)
            continue;
        // The token ends at the first character outside the token set: "Bearer ab.cd, next"
        // becomes "Bearer <redacted>, next".
        std::size_t end = blanks;
        while (end < text.size() && IsTokenChar(text[end]))
            ++end;
        if (end > blanks)
            text.replace(blanks, end - blanks, kRedacted);
        at = blanks;
    }
    return text;
}

// Length of a base64url run starting at `at`.
std::size_t RunLength(const std::string& text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && IsBase64Url(text[end]))
        ++end;
    return end - at;
}

std::string ReplaceJwts(std::string text) {
    for (std::size_t at = text.find("eyJ"); at != std::string::npos; at = text.find("eyJ", at)) {
        // An "eyJ" in the middle of a base64url run does not begin a token. Stepping past it keeps
        // the search moving.
        if (at > 0 && IsBase64Url(text[at - 1])) {
            at += 3;
            continue;
        }
        const std::size_t header = RunLength(text, at);
        std::size_t next = at + header;
        std::size_t payload = 0;
        if (next < text.size() && text[next] == '.') {
            payload = RunLength(text, next + 1);
            next += 1 + payload;
        }
        // The header needs a character beyond "eyJ", the payload must not be empty and a second
        // dot must follow; the signature may be empty. So "eyJh.x." is replaced, while "eyJ.x.y"
        // stays.
        if (header < 4 || payload == 0 || next >= text.size() || text[next] != '.') {
            at += 3;
            continue;
        }
        const std::size_t end = next + 1 + RunLength(text, next + 1);
        text.replace(at, end - at, kRedacted);
        at += kRedacted.size();
    }
    return text;
}

}  // namespace

void Redaction::AddSecret(std::string_view value) {
    if (value.size() < kMinSecretLength)
        return;
    std::lock_guard lock(SecretsMutex());
    auto& secrets = Secrets();
    if (std::find(secrets.begin(), secrets.end(), value) != secrets.end())
        return;
    secrets.emplace_back(value);
    // One removal is enough, as each call adds at most one value.
    if (secrets.size() > kMaxSecrets)
        secrets.pop_front();
}

void Redaction::RemoveSecret(std::string_view value) {
    std::lock_guard lock(SecretsMutex());
    auto& secrets = Secrets();
    secrets.erase(std::remove(secrets.begin(), secrets.end(), value), secrets.end());
}

void Redaction::ClearSecrets() {
    std::lock_guard lock(SecretsMutex());
    Secrets().clear();
}

engine::Log::Sink Redaction::RedactingLogSink(engine::Log::Sink downstream) {
    return [downstream = std::move(downstream)](engine::LogLevel level, std::string_view text) {
        const std::string clean = Redact(text);
        // With no downstream sink, messages of other levels than these two are dropped.
        if (downstream) {
            downstream(level, clean);
        } else if (level == engine::LogLevel::Warning || level == engine::LogLevel::Error) {
            std::fprintf(
                stderr, "%s%s\n",
                level == engine::LogLevel::Warning ? "warning: " : "error: ", clean.c_str());
        }
    };
}

// The innermost call runs first. A bearer token already replaced as a registered secret reads
// "Bearer <redacted>", and the bearer pass leaves it so because '<' is not a token character.
std::string Redact(std::string_view text) {
    return ReplaceJwts(
        ReplaceBearerTokens(ReplaceSecrets(engine::RedactUserInfo(text, kRedacted))));
}

}  // namespace orvana
