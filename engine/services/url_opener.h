// Opening an address outside the viewer (the system browser, the store). The desktop
// implementation hands it to xdg-open; the headless one keeps the addresses so that the driver
// can play the browser's part.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Only http, https and market: addresses are opened; others are refused (false).
    virtual bool Open(std::string_view url) = 0;

    static bool IsOpenableScheme(std::string_view url);

    // The process-wide opener (Services::Opener() hands it out), kept here so that the account
    // services reach the browser without the services registry; headless until replaced.
    static UrlOpener& Current();
    // An empty pointer brings back a fresh headless one.
    static void SetCurrent(std::unique_ptr<UrlOpener> opener);
};

class HeadlessUrlOpener : public UrlOpener {
public:
    using Observer = std::function<void(const std::string& url)>;
    bool Open(std::string_view url) override;
    const std::vector<std::string>& Opened() const { return opened_; }
    // Told about every address opened (the driver reports it, and answers sign-in pages).
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

private:
    std::vector<std::string> opened_;
    Observer observer_;
};

// Starts xdg-open with the address as its only argument (no shell), without waiting.
class DesktopUrlOpener : public UrlOpener {
public:
    bool Open(std::string_view url) override;
};

}  // namespace engine
