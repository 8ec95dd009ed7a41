// Network checks for the user: the average download speed of the archive downloads, shown once a
// second with a warning when it is low or unstable. (The error panels of a missing network are
// NetworkError and NetworkErrorView.)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/archive_cache.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/net/http_request.h"
#include "engine/ui/ui.h"

namespace orvana {

class NetworkConnectionInfo {
public:
    std::uint64_t totalDownloadedData = 0;
    std::int64_t lastDataSize = 0;
    float timer = 0;

    // Counts the new bytes of `uwr` (a new request starts from 0) and the frame's duration;
    // returns the average over every download of this meter's life, bytes per second.
    double GetDownloadSpeed(const std::shared_ptr<engine::HttpRequest>& uwr, double frameSeconds);
    // The same for an archive download of the engine's archive cache.
    double GetDownloadSpeed(const std::shared_ptr<engine::ArchiveRequest>& uwr,
                            double frameSeconds);
    // The length of `data` divided by `elapsedTime`, rounded to 2 decimals.
    static double GetDownloadSpeed(std::string_view data, double elapsedTime);

private:
    double Count(std::shared_ptr<const void> uwr, std::uint64_t received, double frameSeconds);

    std::weak_ptr<const void> uwr_;
};

class NetworkConnectionInfoUI : public engine::Component {
public:
    // The archive loader finds the display by this object name.
    static constexpr std::string_view kObjectName = "NetworkConnectionInfo";

    engine::Handle<engine::Text> downloadSpeedText;
    engine::Handle<engine::Text> warningSpeedText;
    std::string lowSpeedWarning;
    std::string unstableSpeedWarning;
    float downloadTimer = 0;
    double downloadSpeed = 0;
    static constexpr std::array<std::string_view, 4> suf = {" B/sec", " KB/sec", " MB/sec",
                                                            " GB/sec"};

    void Start() override;
    void Update() override;
    void UpdateDownloadSpeedText(double speed) { downloadSpeed = speed; }
    std::string BytesConversion() const;
};

}  // namespace orvana
