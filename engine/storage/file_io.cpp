// Reads refuse anything but a regular file and stop at the size cap even if the file grows
// meanwhile; the sweep removes temporary siblings whose writing process no longer runs.
#include "engine/storage/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

constexpr std::string_view kTemporaryTags[] = {"tmp", "part"};

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The process id in a temporary sibling's name ("NAME.TAGPID-N"), or -1 for any other name.
long TemporaryFileOwner(std::string_view name) {
    // Takes the part after the last dot: "scene.json.tmp4021-7" gives "tmp4021-7", then "4021-7"
    // without its tag, and so 4021. A name that starts with its only dot has no NAME part and is
    // refused.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return -1;
    std::string_view suffix = name.substr(dot + 1);
    for (std::string_view tag : kTemporaryTags) {
        if (!suffix.starts_with(tag))
            continue;
        std::string_view rest = suffix.substr(tag.size());
        const std::size_t dash = rest.find('-');
        // Both numbers must be present and purely digits, so "notes.tmp" and "a.part-3" are left
        // alone. At most nine digits are taken for the process id, which keeps std::stol within
        // range even for a 32-bit long.
        if (dash == std::string_view::npos || dash > 9 || !AllDigits(rest.substr(0, dash)) ||
            !AllDigits(rest.substr(dash + 1))) {
            return -1;
        }
        return std::stol(std::string(rest.substr(0, dash)));
    }
    return -1;
}

bool IsRunningProcess(long pid) {
    // This process's own id counts as not running: at start-up, a file that carries it comes from
    // an earlier process with the same id. Ids of 0 or below must not reach kill(), which would
    // address process groups.
    if (pid <= 0 || pid == ::getpid())
        return false;
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means that it exists
    // but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                FileDurability durability) {
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return error.message();

    // The temporary file sits in the target's own directory because rename() is atomic only within
    // one file system.
    const std::filesystem::path temp = TemporarySiblingPath(path, "tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    if (!WriteAll(fd, bytes)) {
        // The message is taken before close() and unlink(), either of which may change errno.
        std::string message = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return message;
    }
    // The flush comes before the rename; otherwise a power loss could leave the new name pointing
    // at data that never reached the disk. A ServerCopy skips fsync().
    const bool flushed = durability == FileDurability::ServerCopy || ::fsync(fd) == 0;
    if (!flushed || ::close(fd) != 0) {
        std::string message = std::strerror(errno);
        ::unlink(temp.c_str());
        return message;
    }
    // Up to this call the old file is untouched, so each earlier failure leaves it as it was.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string message = std::strerror(errno);
        ::unlink(temp.c_str());
        return message;
    }
    return {};
}

std::string PrepareWritableFolder(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        return "cannot create " + dir.string() + ": " + error.message();
    if (!std::filesystem::is_directory(dir, error))
        return dir.string() + " is not a folder";
    // Creating entries in a folder takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write to " + dir.string() + ": " + std::strerror(errno);
    return {};
}

int OpenRegularFile(const std::filesystem::path& path, int flags, int mode) {
    // Non-blocking, so that opening a FIFO does not wait for its other end.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // The check is made on the open descriptor, not on the path, so the file tested is the file
    // the caller gets.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close(), which could overwrite it. ReadWholeFile() turns EINVAL into
        // NotRegularFile.
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes,
                                         ReadFailure* why) {
    auto fail = [why](ReadFailure failure) -> std::optional<std::string> {
        if (why)
            *why = failure;
        return std::nullopt;
    };
    if (why)
        *why = ReadFailure::None;
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return fail(errno == EINVAL ? ReadFailure::NotRegularFile : ReadFailure::CannotOpen);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return fail(ReadFailure::ReadError);
    }
    // Refuses an oversized file before any memory is reserved for it. A size of exactly max_bytes
    // is accepted.
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        ::close(fd);
        return fail(ReadFailure::TooLarge);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(fd);
            return fail(ReadFailure::ReadError);
        }
        if (count == 0)
            break;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(count) > max_bytes) {
            ::close(fd);
            return fail(ReadFailure::TooLarge);
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

std::filesystem::path TemporarySiblingPath(const std::filesystem::path& path,
                                           std::string_view tag) {
    // Shared by all paths and threads; being atomic, it gives two simultaneous writers of one path
    // different temporary names.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    // `+=` extends the file name without adding a separator: "a/b.json" with tag "tmp" in process
    // 4021 becomes "a/b.json.tmp4021-0" on the first call. TemporaryFileOwner() parses this form,
    // so the two must change together.
    temp += "." + std::string(tag) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return temp;
}

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& root) {
    std::size_t removed = 0;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        root, std::filesystem::directory_options::skip_permission_denied, error);
    // A root that cannot be opened sets `error`, so the loop is skipped and 0 returned. An error
    // further on ends the sweep with the count so far.
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end;
         it.increment(error)) {
        std::error_code status_error;
        // is_regular_file() follows links, so links need their own test to be left alone.
        if (!it->is_regular_file(status_error) || it->is_symlink(status_error))
            continue;
        const long owner = TemporaryFileOwner(it->path().filename().native());
        if (owner < 0 || IsRunningProcess(owner))
            continue;
        std::error_code remove_error;
        if (std::filesystem::remove(it->path(), remove_error))
            ++removed;
    }
    return removed;
}

}  // namespace engine
