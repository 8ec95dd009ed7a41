#include "src/scene_loading/asset_bundle_loader.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/codec/percent_encoding.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "engine/storage/safe_path.h"
#include "src/app_shell/native_dialog.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/log_handler.h"
#include "src/records/binary_save_handler.h"

namespace orvana {
namespace {

constexpr std::string_view kGalleryScreen = "Gallery";
constexpr std::string_view kOkayButton = "Okay";

using SavedTable = std::map<std::string, AssetProperties>;

void ShowDialogToGallery(std::string_view message) {
    AndroidDialog::Show(
        std::string(message),
        AndroidDialog::Option{std::string(kOkayButton), [] {
                                  if (engine::World* world = engine::World::Current())
                                      world->LoadScene(std::string(kGalleryScreen));
                              }});
}

}  // namespace

std::string AssetBundleLoader::ArchiveAddress(std::string_view archiveName) const {
    std::string address = AssetBundleUrl + archiveBuildFolder + std::string(kPlatform) + "/";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = archiveName.find('/', start);
        address += engine::PercentEncodePathSegment(archiveName.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        address += "/";
        start = end + 1;
    }
    return address;
}

void AssetBundleLoader::Awake() {
    // A loader brought by a later screen gives way to the one of the run.
    if (instance_ && instance_.Get() != this) {
        duplicate_ = true;
        GetWorld().Destroy(&GetGameObject());
        return;
    }
    instance_ = this;
    GetGameObject().SetSurvivesScreenChanges(true);
}

void AssetBundleLoader::Start() {
    if (!duplicate_)
        StartTask(Initialize());
}

void AssetBundleLoader::OnDestroy() {
    if (instance_.Get() == this)
        instance_ = nullptr;
}

engine::Task AssetBundleLoader::Initialize() {
    GetGameObject().SetSurvivesScreenChanges(true);
    if (CleanCacheOnPlay)
        engine::ArchiveCache::ClearCache();
    if (const std::string unusable = engine::ArchiveCache::Error(); !unusable.empty()) {
        // Nothing can be fetched or opened: the archive steps end at once.
        LogHandler::WriteToViewerLog("Request Asset Bundle Error : " + unusable);
    } else if (engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) != "offline") {
        co_await ReadManifest();
    } else {
        ReadSavedTable();
    }
    m_IsInitialized = true;
}

engine::Task AssetBundleLoader::ReadManifest() {
    // Without a version hash the manifest always comes from the network.
    std::shared_ptr<engine::ArchiveRequest> request =
        engine::ArchiveCache::Request(ArchiveAddress(kPlatform), "");
    while (!request->IsDone())
        co_await engine::NextFrame{};
    std::string error = request->Error();
    std::shared_ptr<const engine::AssetBundleManifest> manifest;
    if (request->Result() == engine::HttpResult::Success)
        manifest = request->Archive()->LoadManifest(&error);
    else if (request->Result() == engine::HttpResult::ProtocolError && error.empty())
        error = "HTTP status " + std::to_string(request->StatusCode());
    if (!manifest) {
        LogHandler::WriteToViewerLog("Request Asset Bundle Error : " + error);
        co_return;
    }
    for (const std::string& name : manifest->GetAllAssetBundles()) {
        if (!engine::IsSafeRelativePath(name)) {
            engine::Log::Warning("Archive manifest: ignoring the archive name '" + name + "'");
            continue;
        }
        AssetProperties& properties = m_DownloadingURLs[name];
        properties.Uri = ArchiveAddress(name);
        properties.Hash = manifest->GetAssetBundleHash(name);
        assetContents.push_back(name);
    }
    BinarySaveHandler<SavedTable>().SaveData(engine::DataDirectory::PersistentDataPath(),
                                             kSavedTableFile, m_DownloadingURLs);
}

void AssetBundleLoader::ReadSavedTable() {
    std::optional<SavedTable> saved = BinarySaveHandler<SavedTable>().LoadData(
        engine::DataDirectory::PersistentDataPath(), kSavedTableFile);
    m_DownloadingURLs.clear();
    if (!saved)
        return;
    for (auto& [name, properties] : *saved) {
        // The saved table is read back from disk: only what the manifest could have given.
        if (engine::IsSafeRelativePath(name) &&
            engine::AssetBundleManifest::IsVersionHash(properties.Hash) &&
            properties.Uri == ArchiveAddress(name))
            m_DownloadingURLs[name] = std::move(properties);
    }
}

void AssetBundleLoader::FindDisplays() {
    if (!_progressBar)
        _progressBar = RadialProgressBar::Find(GetWorld());
}

void AssetBundleLoader::ShowSpeed(double speed) {
    if (showDownloadSpeed)
        showDownloadSpeed(speed);
}

engine::Task AssetBundleLoader::DownloadAssetBundle(std::string path) {
    FindDisplays();
    auto known = m_DownloadingURLs.find(path);
    if (known == m_DownloadingURLs.end() || m_DownloadedAssetBundles.count(path)) {
        co_await engine::NextFrame{};
        co_return;
    }
    std::shared_ptr<engine::ArchiveRequest> request =
        engine::ArchiveCache::Request(known->second.Uri, known->second.Hash);
    if (RadialProgressBar* bar = _progressBar.Get()) {
        bar->SetupOuterProgressBar(1);
        bar->SetOutterProgress(0);
    }
    std::uint64_t lastBytes = request->BytesReceived();
    while (request->Progress() < 1.0) {
        if (RadialProgressBar* bar = _progressBar.Get())
            bar->SetOutterProgress(static_cast<float>(std::floor(request->Progress())));
        if (measureDownloadSpeed) {
            if (double speed = measureDownloadSpeed(request); speed != 0)
                ShowSpeed(speed);
        }
        // A frame without a new byte counts as stalled; any byte that arrives resets the count.
        const std::uint64_t bytes = request->BytesReceived();
        if (bytes == lastBytes)
            timeoutTimer += static_cast<float>(GetWorld().GetClock().DeltaTime());
        else
            timeoutTimer = 0;
        lastBytes = bytes;
        if (timeoutTimer >= _timeoutDuration) {
            ShowSpeed(0);
            request->Abort();
            ShowDialogToGallery(kTimedOutMessage);
            timeoutTimer = 0;
            co_return;
        }
        co_await engine::NextFrame{};
    }
    timeoutTimer = 0;
    if (RadialProgressBar* bar = _progressBar.Get())
        bar->SetOutterProgress(1);

    switch (request->Result()) {
        case engine::HttpResult::ConnectionError:
            ShowSpeed(0);
            LogHandler::WriteToViewerLog("Asset Bundle Load Error");
            ShowDialogToGallery(kNetworkErrorMessage);
            co_return;
        case engine::HttpResult::DataProcessingError:
            if (!engine::ArchiveCache::Error().empty()) {
                // The cache folder went away: nothing is recorded, the step ends with a log line.
                LogHandler::WriteToViewerLog("Asset Bundle Load Error : " + request->Error());
                co_return;
            }
            // A reply that is not a usable archive counts as no archive.
            LogHandler::WriteToViewerLog("Asset Bundle Load Error : " + request->Error());
            m_DownloadedAssetBundles[path] = nullptr;
            break;
        default:
            // Success, or an HTTP error status (recorded with no archive).
            m_DownloadedAssetBundles[path] = request->Archive();
            break;
    }
    if (engine::PlayerPrefs::GetBool(PrefsKey::ShouldRefreshAssetBundle)) {
        if (engine::ArchiveCache::LocationCount() > 2)
            engine::ArchiveCache::RemoveLocation(1);
        engine::PlayerPrefs::SetBool(PrefsKey::ShouldRefreshAssetBundle, false);
    }
    request.reset();
    co_await engine::NextFrame{};
}

std::shared_ptr<engine::AssetArchive> AssetBundleLoader::RecordedArchive(
    const std::string& path, const std::string& assetName) {
    auto recorded = m_DownloadedAssetBundles.find(path);
    if (recorded == m_DownloadedAssetBundles.end())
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
    std::filesystem::remove_all(engine::DataDirectory::TemporaryCachePath(), error);
    if (error)
        engine::Log::Error("Cache clearer: " + error.message());
}

}  // namespace orvana
