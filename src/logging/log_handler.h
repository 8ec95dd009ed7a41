// The log file of the viewer, "ViewerLog.txt" in the persistent data directory: plain appended
// text without timestamps, restarted once it has grown past three million bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvana {

class LogHandler {
public:
    using Observer = std::function<void(std::string_view text)>;

    // Appends "\n" + "Breakpoint : " + context + "\n". Returns false when the file could not be
    // written.
    static bool WriteLogBreakpoint(std::string_view context);

    // Appends logEntry as it is, on a new line when the file's last line is unfinished. Returns
    // false when the file could not be written.
    static bool WriteToViewerLog(std::string_view logEntry);

    // Called with every text handed to the log file, whether or not the disk write succeeds
    // (the headless driver turns these into log events). An empty observer removes it.
    static void SetObserver(Observer observer);

    // Full path of the log file.
    static std::string LogFilePath();

    // A file longer than this many bytes is deleted before the next append.
    static constexpr long long kMaxFileBytes = 3000000;

private:
    // Every text reaches the file through here, so that a later filter applies to all of them.
    static bool Append(std::string_view text);
};

}  // namespace orvana
