// Fuzz target: the packed archive reader, and every asset it can load from what opens.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/asset_archive.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initialiser installs the empty log sink once per process, on the first input.
    static bool quiet = (engine::Log::SetSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    engine::ArchiveLimits limits;
    // The caps are 8 MiB for one entry and 32 MiB in total.
    limits.maxEntryBytes = 8 << 20;
    limits.maxTotalBytes = 32 << 20;
    auto archive = engine::AssetArchive::OpenBytes(
        std::string(reinterpret_cast<const char*>(data), size), nullptr, limits);
    if (!archive)
        return 0;
    // Every name goes through all four loaders whatever its type, so each loader also meets data
    // meant for another.
    for (const auto& entry : archive->Entries()) {
        archive->ReadEntry(entry.entryName);
        archive->LoadModel(entry.assetName);
        archive->LoadMaterial(entry.assetName);
        archive->LoadAudioClip(entry.assetName);
        archive->LoadTexture(entry.assetName);
    }
    archive->LoadManifest();
    return 0;
}
