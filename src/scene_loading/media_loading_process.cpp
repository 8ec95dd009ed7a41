// The media steps' shared flow: the three ways an entry is handled, the cache check and its
// verdicts with their analytics events, the downloads started ahead of their turn, and downloads
// that never leave a torn local copy.
#include "src/scene_loading/media_loading_process.h"

#include <system_error>
#include <unordered_set>
#include <utility>

#include "engine/codec/percent_encoding.h"
#include "engine/codec/safe_path.h"
#include "engine/core/run_event.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"
#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/localization/text_localization_manager.h"
#include "src/logging/log_handler.h"
#include "src/scene_loading/checksum_generator.h"
#include "src/server_calls/cloud_function_call.h"
#include "src/server_calls/orvana_form.h"

namespace orvana {
namespace {

constexpr std::string_view kCacheCheckFunction = "beginDownloadData";

// The error_code overload keeps a failed lookup from throwing; the size is then reported as 0.
std::uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Returns the first match. Several entries may share a file name, and TakeJudged erases what it
// finds, so repeated lookups of one name reach its copies one after another.
std::vector<MediaItem>::iterator FindPending(std::vector<MediaItem>& pending,
                                             std::string_view fileName) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->fileName == fileName)
            return it;
    }
    return pending.end();
}

}  // namespace

// The path is exchanged for an empty one because a moved-from path has no guaranteed value. If the
// source kept its path, its destructor would delete the file the new owner is still using.
StagedDownload::StagedDownload(StagedDownload&& other) noexcept
    : staged(std::exchange(other.staged, {})), request(std::move(other.request)) {}

StagedDownload& StagedDownload::operator=(StagedDownload&& other) noexcept {
    if (this != &other) {
        // The download held so far moves into a local, whose destructor cancels it and removes its
        // file at the end of this block. The self-assignment check keeps that from hitting the
        // download being assigned.
        StagedDownload dropped(std::move(*this));
        staged = std::exchange(other.staged, {});
        request = std::move(other.request);
    }
    return *this;
}

// The request is stopped before its file is removed, so that it does not go on writing. After a
// successful install the staged file has been renamed away or is no longer needed; a removal that
// finds nothing is ignored.
StagedDownload::~StagedDownload() {
    if (request && !request->IsDone())
        request->Abort();
    if (!staged.empty()) {
        std::error_code ignored;
        std::filesystem::remove(staged, ignored);
    }
}

// The slots are counted from the member planned_, since the parameter has been moved from by then.
// This relies on planned_ being declared before started_. The first downloads go out from within
// the constructor.
MediaLoadingProcess::EarlyDownloads::EarlyDownloads(MediaLoadingProcess& owner,
                                                    std::vector<Planned> planned)
    : owner_(owner), planned_(std::move(planned)), started_(planned_.size()) {
    TopUp();
}

MediaLoadingProcess::EarlyDownloads::~EarlyDownloads() {
    // Only the plan made by StartEntryDownloads is registered with the owner. The plans that
    // VerifyCache and RedownloadPending create are not, and their end must leave the registered
    // one alone.
    if (owner_.entry_downloads_ == this)
        owner_.entry_downloads_ = nullptr;
}

void MediaLoadingProcess::EarlyDownloads::TopUp() {
    // A finished download still counts as waiting until its turn takes it. next_start_ only moves
    // forward, so an item skipped here is not considered again and downloads in its own turn. With
    // six certain items, 0 to 3 start at once, and 4 starts when item 1 is taken up.
    while (waiting_ < kDownloadsAtOnce && next_start_ < planned_.size()) {
        const std::size_t at = next_start_++;
        if (at < next_turn_ || !planned_[at].certain)
            continue;
        // A folder that cannot be used is reported in the item's turn.
        const MediaItem& item = planned_[at].item;
        if (!engine::PrepareWritableFolder(std::filesystem::path(item.savePath).parent_path())
                 .empty()) {
            continue;
        }
        started_[at] = owner_.SendDownload(item);
        ++waiting_;
    }
}

std::optional<StagedDownload> MediaLoadingProcess::EarlyDownloads::TakeNext(const MediaItem& item) {
    // Topping up comes before this item is taken out of the count. When item 1's turn comes, 1, 2
    // and 3 are waiting and only 4 is added; taking item 1 out first would let 5 start too, making
    // five at once.
    TopUp();
    if (next_turn_ >= planned_.size())
        return std::nullopt;
    // The turn advances and the slot is emptied even when the item turns out not to match, so
    // later calls stay aligned with the plan. A mismatched download is cancelled when the local
    // goes out of scope.
    const std::size_t turn = next_turn_++;
    std::optional<StagedDownload> started = std::exchange(started_[turn], std::nullopt);
    if (started)
        --waiting_;
    const MediaItem& planned = planned_[turn].item;
    if (planned.savePath != item.savePath || planned.address != item.address)
        return std::nullopt;  // not the item planned: its own turn decides
    return started;
}

engine::Event<const MediaAvailable&>& MediaReports::Available() {
    return engine::RunEvent<&MediaReports::Available>();
}

engine::Event<const MediaDropped&>& MediaReports::Dropped() {
    return engine::RunEvent<&MediaReports::Dropped>();
}

std::string MediaLoadingProcess::LocalPath(std::string_view folder, std::string_view fileName) {
    return engine::DataDirectory::PersistentDataPath() + "/" + std::string(folder) + "/" +
           engine::SafePathComponent(fileName);
}

// The author and scene are read from the preferences at the time of the call. ItemFor stores the
// finished address, so a later change of these preferences does not redirect items already built.
std::string MediaLoadingProcess::ServerAddress(std::string_view fileName) {
    return ConstantStrings::Current().SceneModelURL +
           engine::PercentEncodePathSegment(
               engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID)) +
           "/" +
           engine::PercentEncodePathSegment(
               engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneName)) +
           "/" + engine::PercentEncodePathSegment(fileName);
}

MediaLoadingProcess::MediaLoadingProcess(std::shared_ptr<AssetLoadData> data,
                                         const MediaKindTexts& texts)
    : data_(std::move(data)), texts_(texts) {}

MediaItem MediaLoadingProcess::ItemFor(std::string_view fileName, int interactionId,
                                       int order) const {
    return MediaItem{std::string(fileName), LocalPath(texts_.folder, fileName),
                     ServerAddress(fileName), interactionId, order};
}

bool MediaLoadingProcess::IsOffline() const {
    return engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline";
}

void MediaLoadingProcess::SetInfoText(const std::string& text) const {
    // The display is looked up on each call instead of being kept across the waits of a step.
    // Without one, the load goes on and only the display update is skipped; the other three
    // helpers do the same.
    if (RadialProgressBar* progress = Progress())
        progress->SetInfoText(text);
}

void MediaLoadingProcess::SetOuterRing(int units) const {
    if (RadialProgressBar* progress = Progress())
        progress->SetupOuterProgressBar(units);
}

void MediaLoadingProcess::AddOuterProgress(float units) const {
    if (RadialProgressBar* progress = Progress())
        progress->AddOutterProgress(units);
}

void MediaLoadingProcess::AddProgress(float units) const {
    if (RadialProgressBar* progress = Progress())
        progress->AddProgress(units);
}

void MediaLoadingProcess::ReportDropped(const MediaItem& item, std::string_view reason) const {
    MediaReports::Dropped().Invoke(
        MediaDropped{std::string(texts_.kind), item.fileName, std::string(reason)});
}

// Raises exactly one report for the copy: dropped with the reason Use gives, or available with its
// size on disk.
void MediaLoadingProcess::UseAndReport(const MediaItem& item, const std::string& path,
                                       std::string_view source) {
    std::string reason;
    if (!Use(item, path, &reason)) {
        ReportDropped(item, reason);
        return;
    }
    MediaReports::Available().Invoke(MediaAvailable{std::string(texts_.kind), item.fileName,
                                                    std::string(source), FileSize(path)});
}

std::unique_ptr<MediaLoadingProcess::EarlyDownloads> MediaLoadingProcess::StartEntryDownloads(
    const std::vector<MediaItem>& entries) {
    // An entry's turn downloads exactly when it finds no local copy; only an earlier entry of
    // the step could write one before then.
    std::vector<EarlyDownloads::Planned> planned;
    // Two entries with the same file and no local copy: the first is certain, the second is not,
    // because the first may have installed the file by then. InstalledPath is recorded because a
    // step may keep a file under another name: an image "cat" stored as "cat.png" makes a later
    // entry "cat.png" uncertain.
    std::unordered_set<std::string> mayBeWritten;
    for (const MediaItem& item : entries) {
        const bool certain = !mayBeWritten.contains(item.savePath) && !IsRegularFile(item.savePath);
        mayBeWritten.insert(InstalledPath(item));
        planned.push_back({item, certain});
    }
    auto early = std::make_unique<EarlyDownloads>(*this, std::move(planned));
    // The owner keeps only a raw pointer, so the caller must hold the returned object while it
    // hands out entries. Its destructor clears the pointer.
    entry_downloads_ = early.get();
    return early;
}

engine::Task MediaLoadingProcess::HandleEntry(MediaItem item) {
    // The turn is taken for each entry, even one that has a local copy, because TakeNext counts
    // calls to find its place in the plan.
    std::optional<StagedDownload> started =
        entry_downloads_ ? entry_downloads_->TakeNext(item) : std::nullopt;
    if (!IsRegularFile(item.savePath)) {
        SetInfoText(item.fileName);
        co_await Download(std::move(item), std::move(started));
        co_return;
    }
    // A local copy exists after all, so a download started early for this entry is cancelled here,
    // before the copy is used or hashed.
    started.reset();
    if (IsOffline()) {
        SetInfoText(TextLocalizationManager::GetTranslatedText(texts_.offlineText) + item.fileName);
        UseAndReport(item, item.savePath, "offline");
        co_return;
    }
    std::string hash = ChecksumGenerator::GenerateBase64FromMD5(item.savePath);
    if (hash.empty()) {
        // A copy that cannot be read cannot be verified; it is fetched again.
        SetInfoText(item.fileName);
        co_await Download(std::move(item));
        co_return;
    }
    // The request entry and the waiting item are added together, so the server is asked about
    // exactly the copies in pending_. The item is moved last because its name is still read for
    // the request.
    item_data_list_.push_back(Json{{"file", item.fileName}, {"hash", std::move(hash)}});
    pending_.push_back(std::move(item));
}

// Each entry counts as one unit of the total progress here, even if it still waits for its
// verdict. VerifyCache therefore moves only the outer ring; otherwise a cached file would count
// twice.
engine::Task MediaLoadingProcess::LoadEach(std::vector<MediaItem> items) {
    SetOuterRing(static_cast<int>(items.size()));
    const std::unique_ptr<EarlyDownloads> early = StartEntryDownloads(items);
    for (MediaItem& item : items) {
        co_await HandleEntry(std::move(item));
        AddOuterProgress(1);
        AddProgress(1);
    }
    co_await VerifyCache();
}

// Settles the waiting copies with a single request, and pending_ is empty on each way out after
// it. item_data_list_ keeps its entries, which ItemDataList() exposes.
engine::Task MediaLoadingProcess::VerifyCache() {
    if (item_data_list_.empty())
        co_return;
    SetOuterRing(1);
    SetInfoText(TextLocalizationManager::GetTranslatedText(texts_.verifyingText));
    // The display catches up with the line and rings before the request goes out, so it shows
    // them for a frame however fast the reply comes: the same content reports the same progress.
    co_await engine::NextFrame{};
    OrvanaForm form;
    form.Fill("scene_uid", engine::PlayerPrefs::GetString(PrefsKey::SceneUID));
    form.Fill("items", Json(item_data_list_));
    std::shared_ptr<CloudFunctionCall> call = CloudFunctionCall::Post(kCacheCheckFunction, form);
    co_await call->Wait();
    AddOuterProgress(1);

    // Without an answer nothing is known about the copies, so they are fetched again. An error
    // reply from the function is handled differently below: the copies are left out of this load
    // but stay on the device.
    if (call->IsNetworkError() || call->IsHttpError()) {
        AnalyticsObject::Send(texts_.errorCategory,
                              call->IsNetworkError() ? "Network Error" : "Http Error",
                              call->Text());
        co_await RedownloadPending();
        co_return;
    }
    if (call->IsError()) {
        Json reply;
        Json error;
        // A reply that is not a JSON object with an "error" member leaves the value null; the
        // event is sent all the same.
        if (ParseJsonText(call->Text(), reply) && reply.is_object() && reply.contains("error"))
            error = reply["error"];
        AnalyticsObject::Send(texts_.checksumErrorCategory, "Checksum Error", DumpJsonText(error));
        DropPending("cache check failed");
        co_return;
    }
    if (!call->IsResult()) {
        DropPending("cache check reply unreadable");
        co_return;
    }
    // The verdicts are matched to their copies before acting on them, so the files to replace are
    // known up front and their downloads can overlap.
    std::vector<Judged> judged = TakeJudged(call->ResultAs<std::vector<ItemStatusData>>());
    std::vector<EarlyDownloads::Planned> planned;
    for (const Judged& one : judged) {
        // This condition must select the same items, in the same order, as the "File different"
        // branch below. TakeNext goes by position and would otherwise cancel the early downloads
        // as mismatched. The item is copied because that branch still needs it.
        if (one.item && one.verdict.message == "File different")
            planned.push_back({*one.item, true});
    }
    EarlyDownloads early(*this, std::move(planned));
    for (Judged& one : judged) {
        const ItemStatusData& verdict = one.verdict;
        if (verdict.message == "File same") {
            if (one.item)
                UseAndReport(*one.item, one.item->savePath, "cache");
        } else if (verdict.message == "File different") {
            if (!one.item)
                continue;
            MediaItem item = std::move(*one.item);
            SetOuterRing(1);
            SetInfoText(TextLocalizationManager::GetTranslatedText("Replacing Old Cache : ") +
                        item.fileName);
            std::optional<StagedDownload> started = early.TakeNext(item);
            co_await Download(std::move(item), std::move(started));
            AddOuterProgress(1);
        } else if (verdict.message == "File not exist") {
            // The event is sent for the verdict itself, even when no waiting copy belongs to it;
            // the dropped report needs a copy.
            AnalyticsObject::Send(texts_.errorCategory,
                                  std::string(texts_.fileNotExistName) + verdict.file,
                                  call->Text());
            if (one.item)
                ReportDropped(*one.item, "not on the server");
        }
    }
    // What is left are copies the reply did not name, or named with a message other than the three
    // known ones. They are not used unverified.
    DropPending("not verified");
}

// With copies a, b, a waiting and the verdicts "a same" and "a different", the first a is used,
// the second is replaced, and b stays in pending_ for the caller to drop. A third verdict on a
// would come back without an item.
std::vector<MediaLoadingProcess::Judged> MediaLoadingProcess::TakeJudged(
    std::vector<ItemStatusData> verdicts) {
    std::vector<Judged> judged;
    judged.reserve(verdicts.size());
    for (ItemStatusData& verdict : verdicts) {
        Judged one{std::move(verdict), std::nullopt};
        const std::string& message = one.verdict.message;
        if (message == "File same" || message == "File different" || message == "File not exist") {
            if (auto it = FindPending(pending_, one.verdict.file); it != pending_.end()) {
                one.item = std::move(*it);
                pending_.erase(it);
            }
        }
        judged.push_back(std::move(one));
    }
    return judged;
}

engine::Task MediaLoadingProcess::RedownloadPending() {
    // The items leave the member list before the first wait, so pending_ no longer holds copies
    // that are being fetched. They are all planned as certain, because the existing local copy
    // does not count here.
    std::vector<MediaItem> items = std::move(pending_);
    pending_.clear();
    std::vector<EarlyDownloads::Planned> planned;
    for (const MediaItem& item : items)
        planned.push_back({item, true});
    EarlyDownloads early(*this, std::move(planned));
    for (MediaItem& item : items) {
        if (texts_.announceEachRedownload) {
            SetOuterRing(1);
            SetInfoText(TextLocalizationManager::GetTranslatedText("Replacing Old Cache : ") +
                        item.fileName);
        }
        std::optional<StagedDownload> started = early.TakeNext(item);
        co_await Download(std::move(item), std::move(started));
        AddOuterProgress(1);
    }
}

void MediaLoadingProcess::DropPending(std::string_view reason) {
    for (const MediaItem& item : pending_)
        ReportDropped(item, reason);
    pending_.clear();
}

StagedDownload MediaLoadingProcess::SendDownload(const MediaItem& item) const {
    // The body streams into a staging file beside the copy; the request renames its own
    // temporary file to the staging name once the transfer is whole.
    StagedDownload download;
    // The staged file lies in the same folder as the local copy, so Install can move it into place
    // with a rename instead of copying between file systems.
    download.staged = engine::TemporarySiblingPath(item.savePath, "part");
    download.request = engine::HttpRequest::Get(item.address);
    download.request->DownloadToFile(download.staged);
    download.request->SetMaxResponseBytes(texts_.maxBytes);
    engine::Http::Send(download.request);
    return download;
}

// The parameters are taken by value because the coroutine outlives the caller's full expression
// and uses them after its waits. Each way out raises one report, and each failure also writes a
// log line.
engine::Task MediaLoadingProcess::Download(MediaItem item, std::optional<StagedDownload> started) {
    if (std::string folderError =
            engine::PrepareWritableFolder(std::filesystem::path(item.savePath).parent_path());
        !folderError.empty()) {
        // An early download is cancelled before the failure is reported, as its file could not be
        // installed.
        started.reset();
        LogHandler::WriteToViewerLog(std::string(texts_.downloadErrorLog) + folderError);
        ReportDropped(item, folderError);
        co_return;
    }
    co_await engine::NextFrame{};  // the display catches up first, as for the cache check
    // Leaving the screen cancels the download and removes its partial file.
    const StagedDownload download = started ? std::move(*started) : SendDownload(item);
    // A moved-from optional still holds a value. This drops the emptied shell, which has neither a
    // request nor a path left to clean up; the local download now owns both until the coroutine
    // ends.
    started.reset();
    const std::shared_ptr<engine::HttpRequest>& request = download.request;
    co_await engine::WaitFor(request);

    if (request->Result() != engine::HttpResult::Success) {
        LogHandler::WriteToViewerLog(std::string(texts_.downloadErrorLog) + request->Error());
        ReportDropped(item, request->Error());
        co_return;
    }
    std::string error;
    // Runs only after the whole transfer has succeeded. On failure the old local copy stays, and
    // the staged file goes with the local download.
    const std::string path = Install(item, download.staged, &error);
    if (path.empty()) {
        LogHandler::WriteToViewerLog(std::string(texts_.downloadErrorLog) + error);
        ReportDropped(item, error);
        co_return;
    }
    std::string reason;
    if (!Use(item, path, &reason)) {
        LogHandler::WriteToViewerLog(std::string(texts_.downloadErrorLog) + reason);
        ReportDropped(item, reason);
        co_return;
    }
    // The size given is what came over the network. It can differ from the size on disk, which
    // UseAndReport gives, when a step stores the file in another format.
    MediaReports::Available().Invoke(MediaAvailable{std::string(texts_.kind), item.fileName,
                                                    "download", request->BytesReceived()});
}

std::string MediaLoadingProcess::Install(const MediaItem& item, const std::filesystem::path& staged,
                                         std::string* error) {
    std::error_code failure;
    // A rename replaces an existing copy in one step, so the path holds either the old file or the
    // complete new one, not a partly written one.
    std::filesystem::rename(staged, item.savePath, failure);
    if (failure) {
        *error = "Cannot write " + item.savePath + ": " + failure.message();
        return {};
    }
    return item.savePath;
}

}  // namespace orvana
