// Keeps credentials out of every log: bearer tokens, JWT-shaped strings, passwords in addresses
// and the secret values registered at run time (the logger's token, each bearer token a call sends)
// are written as
// "<redacted>". The log file applies it to every entry; the engine log and analytics use it too.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace orvana {

inline constexpr std::string_view kRedacted = "<redacted>";

class Redaction {
public:
    // Values shorter than this are not registered: they would blank out ordinary words.
    static constexpr std::size_t kMinSecretLength = 6;
    // The oldest registered value is dropped beyond this many (tokens are refreshed for hours).
    static constexpr std::size_t kMaxSecrets = 64;

    // Registers a value that must never appear in a log; safe from any thread.
    static void AddSecret(std::string_view value);
    static void RemoveSecret(std::string_view value);
    static void ClearSecrets();

    // An engine log sink that redacts each message, then hands it to `downstream` (empty: the
    // engine's default of warnings and errors on stderr).
    static engine::Log::Sink RedactingLogSink(engine::Log::Sink downstream);
};

// The text with the user information of every address ("https://<redacted>@host/"), every
// registered secret, every "Bearer <token>" token and every JWT-shaped string replaced by
// "<redacted>".
std::string Redact(std::string_view text);

}  // namespace orvana
