// The versioned cache of packed asset archives on the device. Each archive version is kept under
// its address and version hash, so an archive is downloaded only when that version is not on
// disk; downloads stream to a temporary file renamed into place (a crash leaves the old version
// or none, never a torn file). Storage locations are a list of folders, the first the default
// one that downloads go to. Opened archives stay open for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_archive.h"
#include "engine/net/http_request.h"

namespace engine {

// One request for an archive version; poll it once per frame.
class ArchiveRequest {
public:
    const std::string& Url() const { return url_; }
    const std::string& Hash() const { return hash_; }

    // Downloaded fraction: below 1 while the transfer runs, exactly 1 once done.
    double Progress();
    std::uint64_t BytesReceived() const;
    bool IsDone();
    // Success, ConnectionError (no reply), ProtocolError (an HTTP error status; no archive) or
    // DataProcessingError (the cache cannot be used, or the reply is not a usable archive).
    HttpResult Result();
    long StatusCode() const;
    const std::string& Error();
    // The error number when the archive file could not be created, written or stored (ENOSPC:
    // the disk is full); 0 when the file was not the cause.
    int FileError() const { return file_error_; }
    // The opened archive after a success, else none.
    std::shared_ptr<AssetArchive> Archive();
    // True when the version came from disk or was already open, without a download.
    bool FromCache() const { return from_cache_; }
    // Cancels a running download (the request ends as a connection error).
    void Abort();

private:
    friend class ArchiveCache;
    void Poll();
    void Finish(HttpResult result, std::string error);

    std::string url_;
    std::string hash_;
    std::filesystem::path target_;
    std::shared_ptr<HttpRequest> http_;
    std::shared_ptr<AssetArchive> archive_;
    HttpResult result_ = HttpResult::InProgress;
    std::string error_;
    long status_ = 0;
    int file_error_ = 0;
    std::uint64_t bytes_ = 0;
    bool from_cache_ = false;
};

class ArchiveCache {
public:
    // DataDirectory::CacheRoot() / "ArchiveCache": the default storage location.
    static std::filesystem::path Directory();
    // True once the cache has settled: its default folder exists (it is created on demand) and
    // can be written, or it cannot be made usable. In the second case Error() says why, and
    // every request to the cache fails with that error.
    static bool IsReady();
    // Why the cache folder cannot be used; empty while it can.
    static std::string Error();
    // Removes every cached archive from every location; the folders stay. False when something
    // could not be removed (the failure is logged). Opened archives stay readable.
    static bool ClearCache();

    // Makes the archive version (address, 32-hex-digit hash) available: from the open archives,
    // from any storage location, or downloaded into the default one. An empty hash always
    // downloads and keeps nothing for later runs.
    static std::shared_ptr<ArchiveRequest> Request(const std::string& url, const std::string& hash);

    // Storage locations: the default first, then those added, in order.
    static std::vector<std::filesystem::path> Locations();
    static std::size_t LocationCount() { return Locations().size(); }
    static void AddLocation(const std::filesystem::path& folder);
    // Forgets the location at `index` (its files stay); the default location cannot be removed.
    static bool RemoveLocation(std::size_t index);
    // Closes opened archives and forgets added locations (a new run, in tests).
    static void Reset();

    // Where the version of `url` with `hash` lives inside `location`.
    static std::filesystem::path VersionPath(const std::filesystem::path& location,
                                             const std::string& url, const std::string& hash);
};

}  // namespace engine
