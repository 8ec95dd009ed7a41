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

// What a written file must survive. What only this device holds is flushed to the disk before it
// is renamed into place, so that a loss of power cannot take it; a copy of what the server keeps
// (a saved scene document, the archive table, a picture) is renamed into place whole but not
// flushed: a later visit fetches it again, and readers check what they read.
enum class FileDurability { DeviceOnly, ServerCopy };

// Writes bytes to path atomically; creates missing parent directories. Returns an error text on
// failure (empty on success).
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                FileDurability durability = FileDurability::DeviceOnly);

// Why a whole-file read gave none.
enum class ReadFailure { None, CannotOpen, NotRegularFile, TooLarge, ReadError };

// Reads the whole file; none when it cannot be opened, is not a regular file or is larger than
// max_bytes (`why`, when given, says which).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::size_t max_bytes = std::size_t(1) << 31,
                                         ReadFailure* why = nullptr);

// Creates the folder (and its parents) when missing; returns why it cannot be used (not
// creatable, not a folder, not writable), empty when it can.
std::string PrepareWritableFolder(const std::filesystem::path& dir);

// Opens path with open(2) flags, only when it is a regular file: a FIFO or device in its place
// is neither waited on nor read. Returns the descriptor (blocking, close-on-exec), or -1 with
// errno set (EINVAL when the path names something other than a regular file).
int OpenRegularFile(const std::filesystem::path& path, int flags, int mode = 0644);

// The temporary sibling that a crash-safe write of path goes through: path + "." + tag + the
// process id + "-" + a counter. RemoveStaleTemporaryFiles knows this naming.
std::filesystem::path TemporarySiblingPath(const std::filesystem::path& path, std::string_view tag);

// Removes, under root and its subfolders, the temporary siblings (tags "tmp" and "part") that a
// killed run left behind: those of processes that no longer run, and those carrying this
// process's own id, so call it at start-up before this run writes anything. Returns how many
// were removed.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& root);

}  // namespace engine
