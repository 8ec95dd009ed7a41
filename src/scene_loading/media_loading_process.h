// What the three media steps of the load (recorded audio, custom images, uploaded videos) share:
// the cache check "beginDownloadData" and its verdicts, the local copy of each file under one
// folder of the data directory, downloads streamed to a temporary file that is renamed into place
// only once the file is whole and usable, and the reports of what each file became. The downloads
// a step is sure to make start a few at a time ahead of their turn; each is taken up in its turn,
// so the step reports, logs and hands on its files in the document's order whatever order the
// replies arrive in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/net/http_request.h"
#include "src/records/json_serializable.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"

namespace orvana {

// One verdict of the cache check.
struct ItemStatusData : JSONSerializeable<ItemStatusData> {
    std::string file;
    std::string hash;
    std::string message;  // "File same", "File different" or "File not exist"
    static constexpr auto Fields() {
        return std::make_tuple(Field("file", &ItemStatusData::file),
                               Field("hash", &ItemStatusData::hash),
                               Field("message", &ItemStatusData::message));
    }
};

// A media file made available to the scene, or left out; raised for every file of every load
// (the headless driver reports them).
struct MediaAvailable {
    std::string kind;    // "image", "audio" or "video"
    std::string file;    // the document's file name
    std::string source;  // "download", "cache" (verified) or "offline"
    std::uint64_t bytes = 0;
};
struct MediaDropped {
    std::string kind;
    std::string file;
    std::string reason;
};

class MediaReports {
public:
    static engine::Event<const MediaAvailable&>& Available();
    static engine::Event<const MediaDropped&>& Dropped();
};

// The texts and limits that tell one media step from the others.
struct MediaKindTexts {
    std::string_view kind;                   // as reported: "image", "audio", "video"
    std::string_view folder;                 // under the persistent data directory
    std::string_view verifyingText;          // information line of the cache check (translated)
    std::string_view offlineText;            // information line before a file name (translated)
    std::string_view errorCategory;          // analytics category of network, HTTP, missing files
    std::string_view checksumErrorCategory;  // analytics category of an error reply
    std::string_view fileNotExistName;       // analytics parameter before the file name
    std::string_view downloadErrorLog;       // log file line before the error text
    std::size_t maxBytes;                    // larger downloads are refused
    // After a failed check, each re-download sets the outer ring to 1 and shows its file name.
    bool announceEachRedownload = true;
};

// One file of the document on its way onto the device.
struct MediaItem {
    std::string fileName;  // as the document names it
    std::string savePath;  // the local copy
    std::string address;   // on the storage server
    int interactionId = 0;
    int order = 0;
};

// One item's file on its way: the request streaming into the staged file beside the local copy.
// Dropping it cancels the request if it still runs and removes the staged file.
struct StagedDownload {
    std::filesystem::path staged;
    std::shared_ptr<engine::HttpRequest> request;

    StagedDownload() = default;
    StagedDownload(StagedDownload&& other) noexcept;
    StagedDownload& operator=(StagedDownload&& other) noexcept;
    ~StagedDownload();
};

class MediaLoadingProcess : public IProcess {
public:
    // At most this many of a step's downloads are on their way at once.
    static constexpr std::size_t kDownloadsAtOnce = 4;

    // persistent data directory + "/" + folder + "/" + the name as one safe path component.
    static std::string LocalPath(std::string_view folder, std::string_view fileName);
    // storage base + "orvana-lab/UserData/" + author + "/" + scene + "/" + file, each name one
    // encoded path segment; author and scene are the chosen scene's preferences.
    static std::string ServerAddress(std::string_view fileName);

    const std::vector<Json>& ItemDataList() const { return item_data_list_; }

protected:
    MediaLoadingProcess(std::shared_ptr<AssetLoadData> data, const MediaKindTexts& texts);

    MediaItem ItemFor(std::string_view fileName, int interactionId = 0, int order = 0) const;
    bool IsOffline() const;
    RadialProgressBar* Progress() const { return data_->ProgressBar.Get(); }
    void SetInfoText(const std::string& text) const;
    void SetOuterRing(int units) const;
    void AddOuterProgress(float units) const;
    void AddProgress(float units) const;

    // Downloads started ahead of their turn, for the entries of a step or the files a cache
    // check replaces, in the order they are taken up. What was not taken up is cancelled, and
    // its partial file removed, when the scope ends.
    class EarlyDownloads {
    public:
        // The items in the order they are taken up; only those marked `certain` start early.
        struct Planned {
            MediaItem item;
            bool certain = false;
        };
        EarlyDownloads(MediaLoadingProcess& owner, std::vector<Planned> planned);
        ~EarlyDownloads();
        EarlyDownloads(const EarlyDownloads&) = delete;
        EarlyDownloads& operator=(const EarlyDownloads&) = delete;

        // The turn of the next planned item: the next downloads start in the place of the one that
        // ended, then the item's own download is handed over if it was started (none for an item
        // that is not the one planned next).
        std::optional<StagedDownload> TakeNext(const MediaItem& item);

    private:
        void TopUp();

        MediaLoadingProcess& owner_;
        std::vector<Planned> planned_;
        std::vector<std::optional<StagedDownload>> started_;
        std::size_t next_turn_ = 0;   // the planned item taken up next
        std::size_t next_start_ = 0;  // the planned item considered next for an early start
        std::size_t waiting_ = 0;     // started and not yet taken up
    };

    // Starts the downloads that the entries, in the order HandleEntry is given them, are sure to
    // make: those with no local copy that no earlier entry may write.
    [[nodiscard]] std::unique_ptr<EarlyDownloads> StartEntryDownloads(
        const std::vector<MediaItem>& entries);

    // No local copy: download it. A local copy offline: use it. Online: check it with the
    // server at the end of the step.
    engine::Task HandleEntry(MediaItem item);
    // One file per entry of the document's list: each handled and reported as one unit, then
    // the cache check.
    engine::Task LoadEach(std::vector<MediaItem> items);
    // Sends the cache check of every local copy waiting for a verdict and acts on the verdicts.
    engine::Task VerifyCache();
    // Downloads the item next to its local copy; only a whole, usable file replaces it. Takes
    // up the item's download when it was started early.
    engine::Task Download(MediaItem item, std::optional<StagedDownload> started = std::nullopt);
    // Where a download of the item is kept once installed.
    virtual std::string InstalledPath(const MediaItem& item) const { return item.savePath; }

    // Makes a local copy available to the scene; false (with `reason`) when it cannot be used.
    virtual bool Use(const MediaItem& item, const std::string& path, std::string* reason) = 0;
    // Moves a complete download from `staged` into place; returns the final path, or an empty
    // one with `error` when the file cannot be used (the old copy then stays).
    virtual std::string Install(const MediaItem& item, const std::filesystem::path& staged,
                                std::string* error);

    void ReportDropped(const MediaItem& item, std::string_view reason) const;

    std::shared_ptr<AssetLoadData> data_;
    MediaKindTexts texts_;
    // Cache check items {"file", "hash"} and the local copies that wait for their verdicts.
    std::vector<Json> item_data_list_;
    std::vector<MediaItem> pending_;
    // The entries' early downloads while the step hands out its entries.
    EarlyDownloads* entry_downloads_ = nullptr;

private:
    // Sends the item's download into a fresh staged file.
    StagedDownload SendDownload(const MediaItem& item) const;
    void UseAndReport(const MediaItem& item, const std::string& path, std::string_view source);
    // A verdict of the cache check and the waiting copy it is about.
    struct Judged {
        ItemStatusData verdict;
        std::optional<MediaItem> item;
    };
    // The verdicts in their order, each taking the first waiting copy of its file: "File same",
    // "File different" and "File not exist" decide a copy; another message leaves it waiting.
    std::vector<Judged> TakeJudged(std::vector<ItemStatusData> verdicts);
    engine::Task RedownloadPending();
    void DropPending(std::string_view reason);
};

}  // namespace orvana
