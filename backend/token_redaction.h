// Takes credentials out of texts the journal keeps (addresses, header values, bodies), whether
// or not they parse: what looks like a token is redacted wherever it stands.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvana::backend {

// What a Google ID token names for the journal (its subject, or "invalid").
using IdTokenSubject = std::function<std::string(std::string_view token)>;

// Replaces with "<redacted>":
// - JSON Web Tokens (three base64url parts joined by dots, the first an encoded JSON object),
// - the refresh tokens this server mints (64 hexadecimal digits standing alone),
// - the values of the fields refresh_token, access_token and id_token (and their camel-case
//   forms) written as a form field ("key=value", in a body or a query) or as a JSON member
//   ("key": "value", also inside an escaped JSON string).
// In a form field the replacement is form-encoded ("%3Credacted%3E"), except that an id_token=
// field becomes what subject_of makes of its decoded value.
std::string RedactTokens(std::string_view text, const IdTokenSubject& subject_of);

}  // namespace orvana::backend
