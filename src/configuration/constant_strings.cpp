// Derives every endpoint from the configured bases and keeps the process-wide value.
#include "src/configuration/constant_strings.h"

#include "src/configuration/viewer_settings.h"

namespace orvana {
namespace {

// Joins the configured bases with fixed paths and keeps the result in one static value. Configure
// assigns into that value, so references from Current() see the change, while strings copied
// earlier, as AppSettings does in its constructor, keep the old addresses.
std::string WithTrailingSlash(std::string url) {
    // "base" becomes "base/", "base/" stays as it is, and an empty base becomes "/".
    if (url.empty() || url.back() != '/')
        url.push_back('/');
    return url;
}

ConstantStrings& CurrentConstantsSlot() {
    // Built on first use, so Current() has a value even before Configure.
    static ConstantStrings current = ConstantStrings::FromSettings(ViewerSettings{});
    return current;
}

}  // namespace

ConstantStrings ConstantStrings::FromSettings(const ViewerSettings& settings) {
    const std::string storage = WithTrailingSlash(settings.storageBaseUrl);
    ConstantStrings strings;
    strings.APIRootURL = WithTrailingSlash(settings.cloudFunctionBaseUrl);
    strings.SceneModelURL = storage + "orvana-lab/UserData/";
    strings.AssetBundleURL = storage + "orvana-lab/AssetBundles/";
    strings.MainDirectoryURL = storage + "orvana-lab/";
    strings.VideoFunctionRootURL = WithTrailingSlash(settings.videoFunctionBaseUrl);
    return strings;
}

void ConstantStrings::Configure(const ViewerSettings& settings) {
    CurrentConstantsSlot() = FromSettings(settings);
}

const ConstantStrings& ConstantStrings::Current() {
    return CurrentConstantsSlot();
}

}  // namespace orvana
