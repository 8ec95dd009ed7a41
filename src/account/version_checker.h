// The version check: asks "getViewerVersion" for the newest viewer of this device kind and
// raises one screen event: a forced update, an offered update, or a pass (or a failure).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/task.h"
#include "orvana_version.h"
#include "src/records/json_serializable.h"

namespace orvana {

// This build's version.
inline constexpr std::string_view kViewerVersion = kVersion;

struct ViewerVersion : JSONSerializeable<ViewerVersion> {
    std::string device;
    std::string version;
    bool force_update = false;

    static constexpr auto Fields() {
        return std::make_tuple(Field("device", &ViewerVersion::device),
                               Field("version", &ViewerVersion::version),
                               Field("force_update", &ViewerVersion::force_update));
    }
    bool operator==(const ViewerVersion&) const = default;
};

class VersionChecker : public engine::Component {
public:
    std::string device;  // set when the screen is composed
    std::string appVersion = std::string(kViewerVersion);
    std::string packageId;     // the store page's application id
    bool checkOnStart = true;  // the screen checks once when it opens

    engine::Event<> OnForceUpdate;
    engine::Event<> OnNormalUpdate;
    engine::Event<> OnUpdateCheckPass;
    engine::Event<> OnCheckUpdateFailed;

    void Start() override {
        if (checkOnStart)
            CheckVersion();
    }
    void CheckVersion() { StartTask(Check()); }
    // Compares the first three "."-separated numbers; a part that is missing or not a number
    // reads as 0.
    static bool IsAppVersionOutdated(std::string_view appVersionString,
                                     std::string_view backendVersionString);
    void OpenPlayStore() const;

private:
    engine::Task Check();
};

}  // namespace orvana
