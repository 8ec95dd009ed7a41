// Digests the back end needs: MD5 checksums of stored files as the media cache compares them
// (their Base64 from engine/codec), SHA-256, HMAC-SHA-256 and random bytes
// (hexadecimal is engine/codec's too).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvana::backend {

// Standard Base64 (24 characters) of the MD5 digest of a file's bytes; none when unreadable.
std::optional<std::string> Md5Base64OfFile(const std::filesystem::path& path);
std::string Md5Base64(std::string_view bytes);

std::string Sha256Hex(std::string_view bytes);
std::string HmacSha256(std::string_view key, std::string_view data);
std::string RandomBytes(std::size_t count);
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace orvana::backend
