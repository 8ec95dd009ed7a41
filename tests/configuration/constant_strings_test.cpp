// Server addresses derived from the configured bases, and the preference key catalogue.
#include "src/configuration/constant_strings.h"

#include <gtest/gtest.h>

#include <set>

#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"

namespace orvana {
namespace {

// The tests check the addresses built from the configured bases and the uniqueness of the
// preference keys. Configure replaces a set of strings shared by the whole process, so the first
// test puts the defaults back before it ends.
TEST(ConstantStrings, DerivesEveryEndpointFromTheConfiguredBases) {
    // A copy, not a reference, so the later Configure calls leave it unchanged for the final
    // comparison.
    const ConstantStrings defaults = ConstantStrings::Current();
    EXPECT_EQ(defaults.APIRootURL, "http://127.0.0.1:8080/functions/");
    EXPECT_EQ(defaults.SceneModelURL, "http://127.0.0.1:8080/storage/orvana-lab/UserData/");
    EXPECT_EQ(defaults.AssetBundleURL, "http://127.0.0.1:8080/storage/orvana-lab/AssetBundles/");
    EXPECT_EQ(defaults.MainDirectoryURL, "http://127.0.0.1:8080/storage/orvana-lab/");
    EXPECT_EQ(defaults.VideoFunctionRootURL, "http://127.0.0.1:8080/functions/");

    ViewerSettings settings;
    // Two bases lack the trailing slash and the storage base has one. Each result must hold
    // exactly one slash at the join.
    settings.cloudFunctionBaseUrl = "https://fn.example";
    settings.videoFunctionBaseUrl = "https://video.example";
    settings.storageBaseUrl = "https://bucket.example/b/";
    ConstantStrings::Configure(settings);
    EXPECT_EQ(ConstantStrings::Current().APIRootURL, "https://fn.example/");
    EXPECT_EQ(ConstantStrings::Current().VideoFunctionRootURL, "https://video.example/");
    EXPECT_EQ(ConstantStrings::Current().MainDirectoryURL, "https://bucket.example/b/orvana-lab/");
    ConstantStrings::Configure({});
    EXPECT_EQ(ConstantStrings::Current().APIRootURL, defaults.APIRootURL);
}

TEST(PrefsKey, HasThirtyOneDistinctKeys) {
    // A set drops repeats, so two entries with the same text would bring the size below 31. Adding
    // a key means raising this number.
    const std::set<std::string_view> distinct(PrefsKey::All.begin(), PrefsKey::All.end());
    EXPECT_EQ(distinct.size(), 31u);
    EXPECT_EQ(PrefsKey::CurrentVRDevice, "CurrentLoadedVRDevice");
}

}  // namespace
}  // namespace orvana
