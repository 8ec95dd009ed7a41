// The archive loader: reads the archive manifest once per run (or the table saved at the last
// online start, offline), downloads archives on demand through the engine's versioned archive
// cache, keeps the opened archives for the run and hands out their assets by archive path and
// asset name. Stalled or failed downloads end in the gallery through a dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/archive_cache.h"
#include "engine/assets/asset_archive.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "src/app_shell/singleton_pattern.h"
#include "src/records/json_serializable.h"
#include "src/widgets/radial_progress_bar.h"

namespace orvana {

// One archive known from the manifest: its full address and version hash (32 hex digits).
struct AssetProperties : JSONSerializeable<AssetProperties> {
    std::string Uri;
    std::string Hash;

    static constexpr auto Fields() {
        return std::make_tuple(Field("Uri", &AssetProperties::Uri),
                               Field("Hash", &AssetProperties::Hash));
    }
    bool operator==(const AssetProperties&) const = default;
};

// One per run: the first viewer screen brings it (built from the template "Singleton/
// AssetBundleLoader" when the screens register one), and Instance() makes one when none exists.
class AssetBundleLoader : public SingletonPattern<AssetBundleLoader> {
public:
    static constexpr std::string_view kPlatform = "Android";
    static constexpr std::string_view kSavedTableFile = "assetBundleInfo.dat";
    static constexpr std::string_view kTimedOutMessage = "Connection timed out.";
    static constexpr std::string_view kNetworkErrorMessage =
        "Network Error, please check your connection !";
    static constexpr std::string_view kAssetNotFoundMessage = "Asset Not Found : ";

    // --- settings, made when the screen is composed
    std::string AssetBundleUrl;      // base of the archive folder on the storage server
    std::string archiveBuildFolder;  // the archive set's version folder, ending in "/"
    bool CleanCacheOnPlay = false;
    float _timeoutDuration = 30;  // seconds a download may go without receiving a byte

    // The download speed meter and its display; unset hooks show nothing.
    std::function<double(const std::shared_ptr<engine::ArchiveRequest>&)> measureDownloadSpeed;
    std::function<void(double)> showDownloadSpeed;

    // --- state
    // The manifest step has ended, successfully or not.
    bool IsInitialized() const { return is_manifest_read_; }
    const std::map<std::string, AssetProperties>& DownloadingURLs() const {
        return downloading_urls_;
    }
    const std::vector<std::string>& AssetContents() const { return asset_contents_; }
    bool IsRecorded(const std::string& path) const { return downloaded_asset_bundles_.count(path); }
    // Why the archive `path` is not available in this run ("download failed: ...", "disk full:
    // ...", "archive missing on the server: HTTP status 404", ...); empty when it is, or was never
    // asked for.
    std::string FailureOf(const std::string& path) const;
    float TimeoutTimer() const { return timeout_timer_; }

    // Address of an archive: AssetBundleUrl + build folder + "Android/" + the name, each of its
    // "/"-separated parts percent-encoded.
    std::string ArchiveAddress(std::string_view archiveName) const;

    // Makes the archive `path` available, or records its failure; ends one frame after its work.
    engine::Task DownloadAssetBundle(std::string path);

    // The asset of type T (engine::Template, Material, AudioClip, Texture) named `assetName`
    // from the archive `path`, or none. An archive recorded as missing shows "Asset Not Found".
    template <typename T>
    std::shared_ptr<const T> GetAsset(const std::string& path, const std::string& assetName) {
        std::shared_ptr<engine::AssetArchive> archive = RecordedArchive(path, assetName);
        return archive ? archive->LoadAsset<T>(assetName) : nullptr;
    }

    // Reads the manifest (the live instance only).
    void OnStart() override;

private:
    engine::Task Initialize();
    engine::Task ReadManifest();
    void ReadSavedTable();
    // The opened archive of `path`; null when not recorded, or recorded missing (then the dialog).
    std::shared_ptr<engine::AssetArchive> RecordedArchive(const std::string& path,
                                                          const std::string& assetName);
    void ShowSpeed(double speed);
    void FindDisplays();
    // Reports a download that ended with a data processing error; true when the archive is to be
    // recorded as missing (the reply was not a usable archive), false when the device was the
    // cause (a full disk, an unusable or removed cache folder) and nothing is recorded.
    bool ReportUnusableDownload(const std::string& path, engine::ArchiveRequest& request);

    bool is_manifest_read_ = false;
    std::map<std::string, AssetProperties> downloading_urls_;
    std::map<std::string, std::shared_ptr<engine::AssetArchive>> downloaded_asset_bundles_;
    std::map<std::string, std::string> failures_;  // by archive path, the last failure
    std::vector<std::string> asset_contents_;
    engine::Handle<RadialProgressBar> progress_bar_;
    float timeout_timer_ = 0;
};

// Binds a control to emptying the application's temporary cache directory.
class CacheClearer : public engine::Component {
public:
    void ClearCache();
};

}  // namespace orvana
