// Addresses as they may be shown and logged. Their data-built parts are percent-encoded by
// engine/codec/percent_encoding.h.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The text with the user information of every address in it ("user:secret" in
// "https://user:secret@host/") replaced by `replacement`, so that addresses can be shown and
// logged without the password they carry.
std::string RedactUserInfo(std::string_view text, std::string_view replacement);

}  // namespace engine
