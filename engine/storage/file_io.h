// Whole-file reads and crash-safe writes: a write goes to a temporary file in the same directory
// that is renamed into place, so a reader sees the old file or the new one, never half a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes every byte to an open file descriptor, retrying after interruptions; false on an error
// (errno tells which).
bool WriteAll(int fd, std::string_view bytes);

// Writes bytes to path atomically; creates missing parent directories. Returns an error text on
// failure (empty on success).
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Reads the whole file; none when it cannot be opened or is larger than max_bytes.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::size_t max_bytes = std::size_t(1) << 31);

}  // namespace engine
