// Appends to the log file with one open-write-close per entry, so that every entry is on disk
// before the caller goes on, even when the application is killed right after; each entry starts
// on a line of its own.
#include "src/logging/log_handler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"
#include "src/logging/redaction.h"

namespace orvana {
namespace {

LogHandler::Observer& ObserverSlot() {
    static LogHandler::Observer observer;
    return observer;
}

// Entries carry no line break of their own: one that does not open with a line break starts a
// new line when the file's last line is unfinished, so that entries never run together.
std::string OnItsOwnLine(int fd, std::string text) {
    struct stat file {};
    if (text.empty() || text.front() == '\n' || ::fstat(fd, &file) != 0 || file.st_size == 0)
        return text;
    char last = '\n';
    if (::pread(fd, &last, 1, file.st_size - 1) == 1 && last != '\n')
        text.insert(text.begin(), '\n');
    return text;
}

}  // namespace

bool LogHandler::WriteLogBreakpoint(std::string_view context) {
    std::string text;
    text.reserve(context.size() + 16);
    text.append("\nBreakpoint : ").append(context).append("\n");
    return Append(text);
}

bool LogHandler::WriteToViewerLog(std::string_view logEntry) {
    return Append(logEntry);
}

void LogHandler::SetObserver(Observer observer) {
    ObserverSlot() = std::move(observer);
}

std::string LogHandler::LogFilePath() {
    return engine::DataDirectory::PersistentDataPath() + "/ViewerLog.txt";
}

bool LogHandler::Append(std::string_view entry) {
    // Credentials never reach the file or the observer.
    const std::string text = Redact(entry);
    if (const Observer& observer = ObserverSlot())
        observer(text);

    const std::string path = LogFilePath();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > static_cast<std::uintmax_t>(kMaxFileBytes)) {
        std::filesystem::remove(path, error);
    }

    // Only a regular file is appended to: a FIFO in its place would block the frame.
    const int fd = engine::OpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT);
    if (fd < 0)
        return false;
    const bool written = engine::WriteAll(fd, OnItsOwnLine(fd, text));
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

}  // namespace orvana
