// The speed is the bytes received by the followed download over the time counted; between 256 and
// 512 KB/s warns of an unstable connection, below that of a slow one.
#include "src/account/network_connection_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

// A null request adds no bytes, but its frame time still counts and lowers the average.
double NetworkConnectionInfo::GetDownloadSpeed(const std::shared_ptr<engine::HttpRequest>& uwr,
                                               double frameSeconds) {
    return Count(uwr, uwr ? uwr->BytesReceived() : 0, frameSeconds);
}

double NetworkConnectionInfo::GetDownloadSpeed(const std::shared_ptr<engine::ArchiveRequest>& uwr,
                                               double frameSeconds) {
    return Count(uwr, uwr ? uwr->BytesReceived() : 0, frameSeconds);
}

// Bytes and time add up across requests. If one request reaches 1000 and then 3000 bytes and a
// second one 500, over three frames of 0.5 s, the result is 3500 / 1.5, about 2333 bytes per
// second.
double NetworkConnectionInfo::Count(std::shared_ptr<const void> uwr, std::uint64_t received,
                                    double frameSeconds) {
    // The weak pointer does not keep a finished request alive. Once it has expired, `lock()` gives
    // null, so a new request at the same address is still seen as new.
    if (uwr && uwr_.lock() != uwr) {
        uwr_ = uwr;
        lastDataSize = 0;
    }
    // Counting only growth keeps the unsigned subtraction from wrapping around.
    if (uwr && static_cast<std::int64_t>(received) > lastDataSize) {
        totalDownloadedData += received - static_cast<std::uint64_t>(lastDataSize);
        lastDataSize = static_cast<std::int64_t>(received);
    }
    timer += static_cast<float>(frameSeconds);
    return timer > 0 ? static_cast<double>(totalDownloadedData) / timer : 0;
}

double NetworkConnectionInfo::GetDownloadSpeed(std::string_view data, double elapsedTime) {
    if (elapsedTime <= 0)
        return 0;
    // Scaling by 100 around the rounding keeps two decimals: 1000 bytes in 3 s give 333.33.
    return std::round(static_cast<double>(data.size()) / elapsedTime * 100) / 100;
}

void NetworkConnectionInfoUI::Start() {
    lowSpeedWarning = TextLocalizationManager::GetTranslatedText(lowSpeedWarning);
    unstableSpeedWarning = TextLocalizationManager::GetTranslatedText(unstableSpeedWarning);
}

std::string NetworkConnectionInfoUI::BytesConversion() const {
    // The logarithm below needs a positive speed.
    if (downloadSpeed <= 0)
        return "";
    // The power of 1024 picks the suffix: 1536 gives unit 1 and "1.5 KB/sec". The clamp covers
    // speeds below 1, whose logarithm is negative, and those beyond the last suffix.
    int unit = static_cast<int>(std::floor(std::log(downloadSpeed) / std::log(1024.0)));
    unit = std::clamp(unit, 0, 3);
    const double number = std::round(downloadSpeed / std::pow(1024.0, unit) * 10) / 10;
    char text[64];
    std::snprintf(text, sizeof(text), "%g", number);
    return text + std::string(suf[static_cast<std::size_t>(unit)]);
}

void NetworkConnectionInfoUI::Update() {
    downloadTimer += static_cast<float>(GetWorld().GetClock().DeltaTime());
    if (downloadTimer < 1)
        return;
    // Speeds reported between two refreshes overwrite each other; just the latest is displayed.
    downloadTimer = 0;
    if (downloadSpeedText)
        downloadSpeedText->SetText(BytesConversion());
    if (!warningSpeedText)
        return;
    // The bounds are 256 * 1024 and 512 * 1024, both included here. A speed of 0 reaches the last
    // branch, so no warning shows before a download has begun.
    if (downloadSpeed >= 262144 && downloadSpeed <= 524288) {
        warningSpeedText->SetText(unstableSpeedWarning);
        warningSpeedText->SetEnabled(true);
    } else if (downloadSpeed > 0 && downloadSpeed < 262144) {
        warningSpeedText->SetText(lowSpeedWarning);
        warningSpeedText->SetEnabled(true);
    } else {
        warningSpeedText->SetEnabled(false);
    }
}

}  // namespace orvana
