// A request is answered from an archive already open, then from a cached file of that version
// (a damaged one is dropped and fetched again), and only then from the network.
#include "engine/assets/archive_cache.h"

#include <map>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"

namespace engine {

namespace {

// State shared by the static cache methods and the requests: Request and Poll fill `open`,
// ClearCache and Reset empty it. The default folder is not in extra_locations; Locations() puts it
// in front.
struct CacheState {
    std::vector<std::filesystem::path> extra_locations;
    // The hash part is in lower case, so both spellings of one hash find the same archive. The
    // shared pointer keeps an archive open after its requests are gone.
    std::map<std::string, std::shared_ptr<AssetArchive>> open;  // url + " " + hash
};

CacheState& CurrentCacheState() {
    static CacheState state;
    return state;
}

// Folder name of an address: its MD5 in hex, so that no address can shape the path.
std::string AddressKey(const std::string& url) {
    return AssetBundleManifest::VersionHashOf(url);
}

std::string LowerHex(std::string hash) {
    for (char& c : hash)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hash;
}

// Removes the other versions of an address once a new one is in place.
void RemoveOtherVersions(const std::filesystem::path& keep) {
    // A removal that fails is passed over, since a successful increment resets the error code; a
    // listing error ends the sweep quietly. Files with another extension are left alone.
    std::error_code error;
    for (std::filesystem::directory_iterator it(keep.parent_path(), error), end;
         !error && it != end; it.increment(error)) {
        if (it->path() != keep && it->path().extension() == ".zip")
            std::filesystem::remove(it->path(), error);
    }
}

}  // namespace

// ---- request

void ArchiveRequest::Poll() {
    if (result_ != HttpResult::InProgress || !http_ || !http_->IsDone())
        return;
    // Copied now because Finish releases the transfer; BytesReceived and StatusCode answer from
    // these copies afterwards.
    bytes_ = http_->BytesReceived();
    status_ = http_->StatusCode();
    file_error_ = http_->FileError();
    if (http_->Result() != HttpResult::Success) {
        Finish(http_->Result(), http_->Error());
        return;
    }
    std::string why;
    // A completed transfer is not yet a success: the reply must also open and pass the archive
    // checks. Otherwise the file is deleted, so a later request does not find it on disk.
    std::shared_ptr<AssetArchive> archive = AssetArchive::Open(target_, &why);
    if (!archive) {
        std::error_code error;
        std::filesystem::remove(target_, error);
        Finish(HttpResult::DataProcessingError, why);
        return;
    }
    archive_ = archive;
    // Older versions go after the new one has opened, so a bad download leaves them in place.
    if (!hash_.empty()) {
        RemoveOtherVersions(target_);
        CurrentCacheState().open[url_ + " " + hash_] = archive;
    } else {
        // Nothing unversioned is kept: the open archive reads the unlinked file.
        std::error_code error;
        std::filesystem::remove(target_, error);
    }
    Finish(HttpResult::Success, {});
}

// Ends the request. The text comes by value, so Poll can hand over the transfer's own error
// although the transfer is released here.
void ArchiveRequest::Finish(HttpResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
    http_.reset();
}

double ArchiveRequest::Progress() {
    Poll();
    if (result_ != HttpResult::InProgress)
        return 1.0;
    double p = http_ ? http_->Progress() : 0.0;
    // A transfer can report 1.0 before the archive has been opened and checked; that becomes
    // 0.999, so exactly 1 is kept for a finished request.
    return p < 1.0 ? p : 0.999;
}

std::uint64_t ArchiveRequest::BytesReceived() const {
    return http_ ? http_->BytesReceived() : bytes_;
}

bool ArchiveRequest::IsDone() {
    Poll();
    return result_ != HttpResult::InProgress;
}

HttpResult ArchiveRequest::Result() {
    Poll();
    return result_;
}

long ArchiveRequest::StatusCode() const {
    return http_ ? http_->StatusCode() : status_;
}

const std::string& ArchiveRequest::Error() {
    Poll();
    return error_;
}

std::shared_ptr<AssetArchive> ArchiveRequest::Archive() {
    Poll();
    return archive_;
}

void ArchiveRequest::Abort() {
    // If the transfer counts as done straight after this, the poll below ends the request;
    // otherwise a later poll does.
    if (http_ && !http_->IsDone())
        http_->Abort();
    Poll();
}

// ---- cache

std::filesystem::path ArchiveCache::Directory() {
    return DataDirectory::CacheRoot() / "ArchiveCache";
}

bool ArchiveCache::IsReady() {
    // The folder check settles at once; an unusable folder is reported through Error().
    (void)Error();
    return true;
}

std::string ArchiveCache::Error() {
    return PrepareWritableFolder(Directory());
}

bool ArchiveCache::ClearCache() {
    bool cleared = true;
    for (const std::filesystem::path& dir : Locations()) {
        std::error_code error;
        if (!std::filesystem::exists(dir, error))
            continue;
        // Names are collected first because, when entries are removed during a listing, it is
        // unspecified whether the iterator still shows them. Everything in the folder goes, not
        // just archives.
        std::vector<std::filesystem::path> entries;
        for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
             it.increment(error)) {
            entries.push_back(it->path());
        }
        if (error) {
            Log::Error("Archive cache: cannot list " + dir.string() + ": " + error.message());
            cleared = false;
        }
        for (const auto& entry : entries) {
            std::error_code remove_error;
            std::filesystem::remove_all(entry, remove_error);
            if (remove_error) {
                Log::Error("Archive cache: cannot remove " + entry.string() + ": " +
                           remove_error.message());
                cleared = false;
            }
        }
    }
    // Without this the next request would be answered from memory although its file is gone.
    // Archives still held by callers live on through their shared pointers.
    CurrentCacheState().open.clear();
    return cleared;
}

std::filesystem::path ArchiveCache::VersionPath(const std::filesystem::path& location,
                                                const std::string& url, const std::string& hash) {
    // The version is the file name inside the address folder, so the versions of one address lie
    // side by side, where RemoveOtherVersions finds them.
    return location / AddressKey(url) / ((hash.empty() ? "unversioned" : LowerHex(hash)) + ".zip");
}

std::shared_ptr<ArchiveRequest> ArchiveCache::Request(const std::string& url,
                                                      const std::string& hash) {
    auto request = std::shared_ptr<ArchiveRequest>(new ArchiveRequest());
    request->url_ = url;
    request->hash_ = LowerHex(hash);
    // Checked before the open archives, so an unusable default folder fails even a request that
    // memory could have answered.
    if (std::string why = Error(); !why.empty()) {
        request->Finish(HttpResult::DataProcessingError, "Archive cache unavailable: " + why);
        return request;
    }
    // The hash becomes a file name, so anything but 32 hex digits is refused before a path is
    // built. An empty one passes and goes on to the download.
    if (!hash.empty() && !AssetBundleManifest::IsVersionHash(hash)) {
        request->Finish(HttpResult::DataProcessingError, "Archive version hash is malformed");
        return request;
    }
    if (!request->hash_.empty()) {
        auto open = CurrentCacheState().open.find(url + " " + request->hash_);
        if (open != CurrentCacheState().open.end()) {
            request->archive_ = open->second;
            request->from_cache_ = true;
            request->Finish(HttpResult::Success, {});
            return request;
        }
        // The default folder comes first. A damaged copy in one location does not end the search:
        // the next location is tried, then the network.
        for (const std::filesystem::path& location : Locations()) {
            std::filesystem::path path = VersionPath(location, url, request->hash_);
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error))
                continue;
            std::string why;
            std::shared_ptr<AssetArchive> archive = AssetArchive::Open(path, &why);
            if (!archive) {
                // A damaged cached copy is dropped and fetched again.
                Log::Warning("Archive cache: dropping " + path.string() + ": " + why);
                std::filesystem::remove(path, error);
                continue;
            }
            CurrentCacheState().open[url + " " + request->hash_] = archive;
            request->archive_ = archive;
            request->from_cache_ = true;
            request->Finish(HttpResult::Success, {});
            return request;
        }
    }
    request->target_ = VersionPath(Directory(), url, request->hash_);
    std::error_code error;
    std::filesystem::create_directories(request->target_.parent_path(), error);
    if (error) {
        request->file_error_ = error.value();
        request->Finish(HttpResult::DataProcessingError,
                        "Archive cache: cannot create " + request->target_.parent_path().string());
        return request;
    }
    // The request is returned still in progress; a later poll opens the file and registers the
    // archive.
    request->http_ = HttpRequest::Get(url);
    request->http_->DownloadToFile(request->target_);
    Http::Send(request->http_);
    return request;
}

std::vector<std::filesystem::path> ArchiveCache::Locations() {
    std::vector<std::filesystem::path> all{Directory()};
    for (const auto& extra : CurrentCacheState().extra_locations)
        all.push_back(extra);
    return all;
}

void ArchiveCache::AddLocation(const std::filesystem::path& folder) {
    // Paths are compared as written, without looking at the disk; the default folder counts as
    // known.
    for (const auto& known : Locations()) {
        if (known == folder)
            return;
    }
    CurrentCacheState().extra_locations.push_back(folder);
}

bool ArchiveCache::RemoveLocation(std::size_t index) {
    auto& extra = CurrentCacheState().extra_locations;
    // Indexes are those of Locations(), with the default at 0. With two added folders, index 2
    // erases extra[1] and index 3 is refused.
    if (index == 0 || index > extra.size())
        return false;
    extra.erase(extra.begin() + static_cast<std::ptrdiff_t>(index - 1));
    return true;
}

void ArchiveCache::Reset() {
    CurrentCacheState().extra_locations.clear();
    CurrentCacheState().open.clear();
}

}  // namespace engine
