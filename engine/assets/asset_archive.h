// Packed asset archives: zip files whose entries are named assets. An asset's name is its entry
// name without the extension; the extension gives its kind (".glb" model template, ".json"
// material, ".mp3" audio clip, ".png"/".jpg" texture). The archive named after the platform
// holds "assetbundlemanifest", the list of every archive with its version hash.
// Archives are untrusted: entry names, counts and inflated sizes are checked when the archive
// opens, sizes and checksums again while an entry is read; a bad archive or asset is refused
// with an error text. Assets load on demand and stay loaded with the archive. libzip stays
// inside the source file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace engine {

struct ArchiveLimits {
    std::size_t maxEntries = 4096;
    std::uint64_t maxEntryBytes = std::uint64_t(64) << 20;   // inflated, per entry
    std::uint64_t maxTotalBytes = std::uint64_t(512) << 20;  // inflated, whole archive
};

// The manifest: archive names in their order, each with its 128-bit version hash as 32
// lower-case hexadecimal digits.
class AssetBundleManifest {
public:
    static constexpr const char* kAssetName = "assetbundlemanifest";

    // Reads {"archives": [{"name": ..., "hash": ...}, ...]}; none for anything else.
    static std::shared_ptr<AssetBundleManifest> Parse(std::string_view json,
                                                      std::string* error = nullptr);
    // The JSON text Parse reads, one archive per line (stable bytes for the packer).
    std::string ToJson() const;

    void Add(std::string name, std::string hash);
    const std::vector<std::string>& GetAllAssetBundles() const { return names_; }
    // The hash of an archive, empty when the manifest does not list it.
    std::string GetAssetBundleHash(std::string_view name) const;

    // True for 32 hexadecimal digits.
    static bool IsVersionHash(std::string_view hash);
    // The MD5 of `bytes` as 32 lower-case hexadecimal digits: the version hash the packer gives
    // an archive.
    static std::string VersionHashOf(std::string_view bytes);

private:
    std::vector<std::string> names_;
    std::map<std::string, std::string, std::less<>> hashes_;
};

class AssetArchive {
public:
    enum class Kind { Model, Material, AudioClip, Texture, Manifest, Other };
    struct Entry {
        std::string entryName;  // as stored in the zip
        std::string assetName;  // entry name without extension
        Kind kind = Kind::Other;
        std::uint64_t size = 0;   // inflated bytes
        std::uint64_t index = 0;  // position in the zip directory
    };

    // Opens and checks a zip archive; none, with `error` set, when it cannot be used.
    static std::shared_ptr<AssetArchive> Open(const std::filesystem::path& path,
                                              std::string* error = nullptr,
                                              const ArchiveLimits& limits = {});
    static std::shared_ptr<AssetArchive> OpenBytes(std::string bytes, std::string* error = nullptr,
                                                   const ArchiveLimits& limits = {});
    ~AssetArchive();
    AssetArchive(const AssetArchive&) = delete;
    AssetArchive& operator=(const AssetArchive&) = delete;

    // The archive's name as the loader knows it (set by whoever opened it).
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<Entry>& Entries() const { return entries_; }
    // Every asset name, in entry order, each once.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view asset_name) const;

    // The inflated bytes of an entry, checked against its size and checksum.
    std::optional<std::string> ReadEntry(std::string_view entry_name, std::string* error = nullptr);

    // Typed assets by name, loaded on first request and kept; none when the archive has no such
    // asset or it does not load (the reason goes to `error` and the engine log).
    std::shared_ptr<const Template> LoadModel(std::string_view asset_name,
                                              std::string* error = nullptr);
    std::shared_ptr<const Material> LoadMaterial(std::string_view asset_name,
                                                 std::string* error = nullptr);
    std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view asset_name,
                                                   std::string* error = nullptr);
    std::shared_ptr<const Texture> LoadTexture(std::string_view asset_name,
                                               std::string* error = nullptr);
    std::shared_ptr<const AssetBundleManifest> LoadManifest(std::string* error = nullptr);

    // The same by type: Template, Material, AudioClip, Texture or AssetBundleManifest.
    template <typename T>
    std::shared_ptr<const T> LoadAsset(std::string_view asset_name, std::string* error = nullptr);

private:
    struct Zip;
    using Decoder = std::function<std::shared_ptr<const void>(const Entry&, const std::string&,
                                                              std::string& why)>;
    // The asset of that kind and name: from those already loaded, or read and decoded now.
    std::shared_ptr<const void> LoadCached(std::string_view asset_name, Kind kind,
                                           std::string* error, const Decoder& decode);
    AssetArchive(std::unique_ptr<Zip> zip, const ArchiveLimits& limits);
    static std::shared_ptr<AssetArchive> Index(std::unique_ptr<Zip> zip, std::string* error,
                                               const ArchiveLimits& limits);
    const Entry* Find(std::string_view asset_name, Kind kind) const;

    std::unique_ptr<Zip> zip_;
    ArchiveLimits limits_;
    std::string name_;
    std::vector<Entry> entries_;
    std::map<std::string, std::shared_ptr<const void>, std::less<>> loaded_;  // kind + name
};

std::string_view ToString(AssetArchive::Kind kind);

template <>
inline std::shared_ptr<const Template> AssetArchive::LoadAsset<Template>(std::string_view n,
                                                                         std::string* e) {
    return LoadModel(n, e);
}
template <>
inline std::shared_ptr<const Material> AssetArchive::LoadAsset<Material>(std::string_view n,
                                                                         std::string* e) {
    return LoadMaterial(n, e);
}
template <>
inline std::shared_ptr<const AudioClip> AssetArchive::LoadAsset<AudioClip>(std::string_view n,
                                                                           std::string* e) {
    return LoadAudioClip(n, e);
}
template <>
inline std::shared_ptr<const Texture> AssetArchive::LoadAsset<Texture>(std::string_view n,
                                                                       std::string* e) {
    return LoadTexture(n, e);
}
template <>
inline std::shared_ptr<const AssetBundleManifest> AssetArchive::LoadAsset<AssetBundleManifest>(
    std::string_view, std::string* e) {
    return LoadManifest(e);
}

}  // namespace engine
