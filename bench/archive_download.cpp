// A whole-program measurement: the archive cache downloads one archive version from an address
// (the local back end) and opens it, and the program reports its peak resident memory above the
// baseline it had before the request. See bench/archive_download.sh.
#include <sys/resource.h>

#include <iostream>
#include <string>

#include "engine/assets/archive_cache.h"
#include "engine/net/curl_transport.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: orvana_archive_download URL HASH DATA_DIR\n";
        return 2;
    }
    engine::DataDirectory::Configure(argv[3]);
    engine::Http::SetTransport(std::make_unique<engine::CurlTransport>());
    engine::ArchiveCache::IsReady();
    long baseline = PeakKilobytes();
    auto request = engine::ArchiveCache::Request(argv[1], argv[2]);
    while (!request->IsDone())
        engine::Http::Poll(0.01);
    long peak = PeakKilobytes();
    if (request->Result() != engine::HttpResult::Success) {
        std::cerr << "download failed: " << request->Error() << "\n";
        return 1;
    }
    std::cout << "received_bytes " << request->BytesReceived() << "\n"
              << "entries " << request->Archive()->Entries().size() << "\n"
              << "baseline_kb " << baseline << "\n"
              << "peak_kb " << peak << "\n"
              << "above_baseline_kb " << (peak - baseline) << "\n";
    return 0;
}
