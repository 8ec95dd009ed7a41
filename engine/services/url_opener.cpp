// Only http(s) and store ("market:") addresses without line breaks are opened; xdg-open gets
// the address as one argument, with no shell in between.
#include "engine/services/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>

#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

std::unique_ptr<UrlOpener>& CurrentOpenerSlot() {
    static std::unique_ptr<UrlOpener> slot;
    return slot;
}

}  // namespace

UrlOpener& UrlOpener::Current() {
    auto& slot = CurrentOpenerSlot();
    if (!slot)
        slot = std::make_unique<HeadlessUrlOpener>();
    return *slot;
}

void UrlOpener::SetCurrent(std::unique_ptr<UrlOpener> opener) {
    CurrentOpenerSlot() = std::move(opener);
}

bool UrlOpener::IsOpenableScheme(std::string_view url) {
    // The explicit length 3 is needed because the set begins with a NUL, which would otherwise end
    // the literal at once.
    if (url.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos)
        return false;
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
           StartsWithNoCase(url, "market:");
}

bool HeadlessUrlOpener::Open(std::string_view url) {
    if (!IsOpenableScheme(url))
        return false;
    opened_.emplace_back(url);
    if (observer_)
        observer_(opened_.back());
    return true;
}

bool DesktopUrlOpener::Open(std::string_view url) {
    if (!IsOpenableScheme(url))
        return false;
    // Children are reaped by the system; the viewer never waits for the browser.
    std::signal(SIGCHLD, SIG_IGN);
    std::string program = "xdg-open";
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("cannot start xdg-open to open an address");
        return false;
    }
    return true;
}

}  // namespace engine
