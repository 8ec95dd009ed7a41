// The archive loader's manifest step, its downloads with their stall and failure reports, and the
// hand-out of assets from the archives opened in this run.
#include "src/scene_loading/asset_bundle_loader.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/codec/percent_encoding.h"
#include "engine/codec/safe_path.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/native_dialog.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"

namespace orvana {
namespace {

// Turns archive names into opened archives and those into assets. At start one task fills the
// table of known archives, from the manifest online or from the saved copy offline. A download
// looks its path up in that table, so a call made before IsInitialized() is true finds nothing and
// records a failure. Outcomes are kept in two maps: downloaded_asset_bundles_, which asset
// requests read, and failures_, which holds the reasons as text. A null archive in the first map
// means known to be missing; no entry means not obtained so far.
constexpr std::string_view kGalleryScreen = "Gallery";
constexpr std::string_view kOkayButton = "Okay";

using SavedTable = std::map<std::string, AssetProperties>;

void ShowDialogToGallery(std::string_view message) {
    AndroidDialog::Show(
        std::string(message),
        AndroidDialog::Option{std::string(kOkayButton), [] {
                                  // The world is looked up when the button is pressed, not when
                                  // the dialog opens, so the press acts on the world of that
                                  // moment and does nothing when there is none.
                                  if (engine::World* world = engine::World::Current())
                                      world->LoadScene(std::string(kGalleryScreen));
                              }});
}

}  // namespace

std::string AssetBundleLoader::ArchiveAddress(std::string_view archiveName) const {
    std::string address = AssetBundleUrl + archiveBuildFolder + std::string(kPlatform) + "/";
    std::size_t start = 0;
    for (;;) {
        // The name is cut at each "/" so that the separators reach the address unencoded. For
        // "ui/door" the first pass finds 2, adds "ui" and "/" and moves start to 3; the second
        // finds npos and adds "door". With npos, end - start is still longer than the rest, and
        // substr shortens it to what is there.
        std::size_t end = archiveName.find('/', start);
        address += engine::PercentEncodePathSegment(archiveName.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        address += "/";
        start = end + 1;
    }
    return address;
}

void AssetBundleLoader::OnStart() {
    // A loader brought by a later screen gives way to the one of the run.
    if (IsLiveInstance())
        StartTask(Initialize());
}

engine::Task AssetBundleLoader::Initialize() {
    // Clearing comes before the manifest request, so nothing fetched in this run is wiped.
    if (CleanCacheOnPlay)
        engine::ArchiveCache::ClearCache();
    // Tested ahead of the sign-in mode, so with an unusable cache the saved table is not read
    // either.
    if (const std::string unusable = engine::ArchiveCache::Error(); !unusable.empty()) {
        // Nothing can be fetched or opened: the archive steps end at once.
        LogHandler::WriteToViewerLog("Request Asset Bundle Error : " + unusable);
    } else if (engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) != "offline") {
        co_await ReadManifest();
    } else {
        ReadSavedTable();
    }
    // Set after all three branches, failures included, so code waiting for IsInitialized() can go
    // on. If the table stayed empty, each download then ends as "archive not in the manifest".
    is_manifest_read_ = true;
}

engine::Task AssetBundleLoader::ReadManifest() {
    // Without a version hash the manifest always comes from the network.
    std::shared_ptr<engine::ArchiveRequest> request =
        engine::ArchiveCache::Request(ArchiveAddress(kPlatform), "");
    while (!request->IsDone())
        co_await engine::NextFrame{};
    std::string error = request->Error();
    // Stays null both when the transfer failed and when the fetched archive yields no manifest, so
    // the single test below covers both. LoadManifest can put its own reason into error; a
    // protocol error without text gets one from its status, such as "HTTP status 404".
    std::shared_ptr<const engine::AssetBundleManifest> manifest;
    if (request->Result() == engine::HttpResult::Success)
        manifest = request->Archive()->LoadManifest(&error);
    else if (request->Result() == engine::HttpResult::ProtocolError && error.empty())
        error = "HTTP status " + std::to_string(request->StatusCode());
    // Leaving before SaveData keeps the table saved by an earlier online start, which an offline
    // start can still use.
    if (!manifest) {
        LogHandler::WriteToViewerLog("Request Asset Bundle Error : " + error);
        co_return;
    }
    for (const std::string& name : manifest->GetAllAssetBundles()) {
        // Names are checked before they enter the table, so a rejected one reaches neither the
        // downloads nor the saved copy.
        if (!engine::IsSafeRelativePath(name)) {
            engine::Log::Warning("Archive manifest: ignoring the archive name '" + name + "'");
            continue;
        }
        AssetProperties& properties = downloading_urls_[name];
        properties.Uri = ArchiveAddress(name);
        properties.Hash = manifest->GetAssetBundleHash(name);
        // This list keeps the manifest's order, which the map, sorted by name, does not.
        asset_contents_.push_back(name);
    }
    BinarySaveHandler<SavedTable>().SaveData(engine::DataDirectory::PersistentDataPath(),
                                             kSavedTableFile, downloading_urls_,
                                             engine::FileDurability::ServerCopy);
}

void AssetBundleLoader::ReadSavedTable() {
    std::optional<SavedTable> saved = BinarySaveHandler<SavedTable>().LoadData(
        engine::DataDirectory::PersistentDataPath(), kSavedTableFile);
    // Emptied before the test, so a missing or unreadable saved table leaves no known archives
    // instead of old ones.
    downloading_urls_.clear();
    if (!saved)
        return;
    // The address is rebuilt from the present settings and compared. A table saved with build
    // folder "3/" yields no entries once the folder is "4/", because none of its addresses match.
    for (auto& [name, properties] : *saved) {
        // The saved table is read back from disk: only what the manifest could have given.
        if (engine::IsSafeRelativePath(name) &&
            engine::AssetBundleManifest::IsVersionHash(properties.Hash) &&
            properties.Uri == ArchiveAddress(name))
            downloading_urls_[name] = std::move(properties);
    }
}

void AssetBundleLoader::FindDisplays() {
    // The bar found is kept between downloads; the search is repeated only while the handle is
    // empty.
    if (!progress_bar_)
        progress_bar_ = RadialProgressBar::Find(GetWorld());
}

void AssetBundleLoader::ShowSpeed(double speed) {
    if (showDownloadSpeed)
        showDownloadSpeed(speed);
}

engine::Task AssetBundleLoader::DownloadAssetBundle(std::string path) {
    FindDisplays();
    auto known = downloading_urls_.find(path);
    // The lookup in downloaded_asset_bundles_ also matches null entries, so an archive recorded as
    // missing is not requested again. Stalls, dropped connections and device errors leave no
    // entry, and a later call tries again.
    if (known == downloading_urls_.end() || downloaded_asset_bundles_.count(path)) {
        if (known == downloading_urls_.end())
            failures_[path] = "archive not in the manifest";
        co_await engine::NextFrame{};
        co_return;
    }
    // The table entry is read here, before the first wait of this path; the iterator is not used
    // after it.
    std::shared_ptr<engine::ArchiveRequest> request =
        engine::ArchiveCache::Request(known->second.Uri, known->second.Hash);
    if (RadialProgressBar* bar = progress_bar_.Get()) {
        bar->SetupOuterProgressBar(1);
        bar->SetOutterProgress(0);
    }
    std::uint64_t lastBytes = request->BytesReceived();
    while (request->Progress() < 1.0) {
        // The handle is asked again in each pass, because the bar can go away while the task waits
        // for a frame.
        if (RadialProgressBar* bar = progress_bar_.Get())
            bar->SetOutterProgress(static_cast<float>(std::floor(request->Progress())));
        if (measureDownloadSpeed) {
            // A reading of 0 is not passed on, so the display keeps its last figure; the stall and
            // connection failures show 0 themselves.
            if (double speed = measureDownloadSpeed(request); speed != 0)
                ShowSpeed(speed);
        }
        // A frame without a new byte counts as stalled; any byte that arrives resets the count.
        const std::uint64_t bytes = request->BytesReceived();
        if (bytes == lastBytes)
            timeout_timer_ += static_cast<float>(GetWorld().GetClock().DeltaTime());
        else
            timeout_timer_ = 0;
        lastBytes = bytes;
        // The timer adds up frame times, not frames: with the default of 30 seconds and frames of
        // 0.02 seconds, about 1500 frames in a row without a new byte end the download.
        if (timeout_timer_ >= _timeoutDuration) {
            failures_[path] = "download stalled";
            ShowSpeed(0);
            request->Abort();
            ShowDialogToGallery(kTimedOutMessage);
            // The timer is a member and outlives this task. Left at the limit, it would make the
            // next download give up on its first frame without a new byte.
            timeout_timer_ = 0;
            co_return;
        }
        co_await engine::NextFrame{};
    }
    timeout_timer_ = 0;
    if (RadialProgressBar* bar = progress_bar_.Get())
        bar->SetOutterProgress(1);

    switch (request->Result()) {
        case engine::HttpResult::ConnectionError:
            // A connection that could not be made or that dropped: the dialog leads back.
            ShowSpeed(0);
            LogHandler::WriteToViewerLog("Asset Bundle Load Error");
            LogHandler::WriteToViewerLog("Asset download failed : " + path + " : " +
                                         request->Error());
            failures_[path] = "download failed: " + request->Error();
            ShowDialogToGallery(kNetworkErrorMessage);
            co_return;
        case engine::HttpResult::DataProcessingError:
            if (!ReportUnusableDownload(path, *request))
                co_return;
            downloaded_asset_bundles_[path] = nullptr;
            break;
        case engine::HttpResult::ProtocolError:
            // Recorded with no archive: its assets are "not found".
            failures_[path] = "archive missing on the server: HTTP status " +
                              std::to_string(request->StatusCode());
            downloaded_asset_bundles_[path] = nullptr;
            break;
        default:
            // A successful retry removes the reason left by an earlier attempt, so FailureOf()
            // returns an empty text again.
            failures_.erase(path);
            downloaded_asset_bundles_[path] = request->Archive();
            break;
    }
    // Reached only by outcomes that made an entry in downloaded_asset_bundles_. The others have
    // returned by now, which leaves the refresh flag set for a later download.
    if (engine::PlayerPrefs::GetBool(PrefsKey::ShouldRefreshAssetBundle)) {
        if (engine::ArchiveCache::LocationCount() > 2)
            engine::ArchiveCache::RemoveLocation(1);
        engine::PlayerPrefs::SetBool(PrefsKey::ShouldRefreshAssetBundle, false);
    }
    // Gives up this task's share of the request before the last wait instead of holding it for
    // another frame.
    request.reset();
    co_await engine::NextFrame{};
}

bool AssetBundleLoader::ReportUnusableDownload(const std::string& path,
                                               engine::ArchiveRequest& request) {
    const std::string& error = request.Error();
    const int fileError = request.FileError();
    std::string line;
    // The causes are tested from the widest to the narrowest: the cache as a whole, then
    // particular file errors, then any other file error. Only a file error of 0 with a usable
    // cache puts the blame on the reply and returns true. ENOSPC, for example, records "disk full:
    // ..." and returns false.
    if (const std::string unusable = engine::ArchiveCache::Error(); !unusable.empty()) {
        line = "the archive cache folder cannot be used : " + unusable;
        failures_[path] = "archive cache unusable: " + unusable;
    } else if (fileError == ENOSPC || fileError == EDQUOT) {
        line = "the disk is full, " + path + " could not be stored : " + error;
        failures_[path] = "disk full: " + error;
    } else if (fileError == ENOENT) {
        line = "the archive cache folder was removed while " + path + " downloaded : " + error;
        failures_[path] = "archive cache folder removed: " + error;
    } else if (fileError != 0) {
        line = path + " could not be written to the archive cache : " + error;
        failures_[path] = "archive not written: " + error;
    } else {
        // The reply is not a usable archive: it counts as no archive.
        LogHandler::WriteToViewerLog("Asset Bundle Load Error : " + error);
        failures_[path] = "archive not usable: " + error;
        return true;
    }
    // The device is the cause: nothing is recorded, so a later request tries again.
    LogHandler::WriteToViewerLog("Asset Bundle Load Error : " + line);
    return false;
}

std::string AssetBundleLoader::FailureOf(const std::string& path) const {
    auto found = failures_.find(path);
    return found == failures_.end() ? std::string() : found->second;
}

std::shared_ptr<engine::AssetArchive> AssetBundleLoader::RecordedArchive(
    const std::string& path, const std::string& assetName) {
    auto recorded = downloaded_asset_bundles_.find(path);
    // No dialog here: the path was not downloaded yet, or its attempt ended without an entry.
    if (recorded == downloaded_asset_bundles_.end())
        return nullptr;
    if (!recorded->second) {
        AndroidDialog::Show(std::string(kAssetNotFoundMessage) + assetName,
                            AndroidDialog::Option{std::string(kOkayButton), [] {}});
        return nullptr;
    }
    return recorded->second;
}

void CacheClearer::ClearCache() {
    std::error_code error;
    // Removes the directory itself along with its contents. The overload with an error code
    // reports file system failures there instead of throwing, and a directory that does not exist
    // is not an error.
    std::filesystem::remove_all(engine::DataDirectory::TemporaryCachePath(), error);
    if (error)
        engine::Log::Error("Cache clearer: " + error.message());
}

}  // namespace orvana
