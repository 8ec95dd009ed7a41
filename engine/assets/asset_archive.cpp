// The manifest reader, the archive index with its checks, and the loaders of each asset kind;
// every loaded asset is kept by name and kind, so a second load returns the same object.
#include "engine/assets/asset_archive.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "engine/assets/model_loader.h"
#include "engine/audio/mp3_decoder.h"
#include "engine/codec/hex.h"
#include "engine/codec/safe_path.h"
#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"

namespace engine {

namespace {

// Materials and the manifest are small JSON texts; anything bigger is not read.
constexpr std::uint64_t kMaxJsonBytes = std::uint64_t(16) << 20;

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The extension includes its dot and matches in either case, so ".GLB" is a model; the asset name
// is compared exactly. A .json entry is the manifest when it bears the manifest's asset name and a
// material otherwise.
AssetArchive::Kind KindOf(std::string_view extension, std::string_view asset_name) {
    std::string ext = Lower(extension);
    if (ext == ".glb")
        return AssetArchive::Kind::Model;
    if (ext == ".json")
        return asset_name == AssetBundleManifest::kAssetName ? AssetArchive::Kind::Manifest
                                                             : AssetArchive::Kind::Material;
    if (ext == ".mp3")
        return AssetArchive::Kind::AudioClip;
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg")
        return AssetArchive::Kind::Texture;
    return AssetArchive::Kind::Other;
}

// These names go into the keys of loaded_ as well as into messages, so no two kinds may share one.
std::string_view KindName(AssetArchive::Kind kind) {
    switch (kind) {
        case AssetArchive::Kind::Model:
            return "model";
        case AssetArchive::Kind::Material:
            return "material";
        case AssetArchive::Kind::AudioClip:
            return "audio";
        case AssetArchive::Kind::Texture:
            return "texture";
        case AssetArchive::Kind::Manifest:
            return "manifest";
        case AssetArchive::Kind::Other:
            break;
    }
    return "other";
}

bool SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

// All or nothing: a wrong length or one element that is not a number gives the whole fallback.
// With three numbers the fourth stays 1, so [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1). Values are
// not clamped.
Color ReadColor(const nlohmann::json& value, Color fallback) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4)
        return fallback;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number())
            return fallback;
        c[i] = value[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}

float ReadNumber(const nlohmann::json& object, const char* key, float fallback) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return fallback;
    float v = it->get<float>();
    // A number too large for a float, such as 1e39, turns infinite and gives the fallback.
    return std::isfinite(v) ? v : fallback;
}

// Reads `length` bytes at `offset` of the archive; false past its end or on a read error.
using ArchiveReader = std::function<bool(std::uint64_t offset, std::size_t length, std::string&)>;

// Starts at the highest byte: the bytes 34 12 with width 2 give 0x12, then 0x12 << 8 | 0x34 =
// 0x1234. The range is not checked here, so callers make sure that at + width lies within the
// bytes.
std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The entry names exactly as the central directory stores them (libzip hands names out as C
// strings, cut at a NUL, and converted from CP437, which turns control bytes into symbols). None
// when the directory cannot be read.
std::optional<std::vector<std::string>> StoredEntryNames(const ArchiveReader& read,
                                                         std::uint64_t size,
                                                         std::size_t max_entries) {
    constexpr std::size_t kEndRecord = 22;
    // The end record is 22 bytes, followed by a comment of at most 65535, so it begins within the
    // last 65557 bytes; a shorter file is read whole.
    const std::size_t tail_length =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, 0xFFFF + kEndRecord));
    std::string tail;
    if (tail_length < kEndRecord || !read(size - tail_length, tail_length, tail))
        return std::nullopt;
    // The search starts 22 bytes before the end of the tail, so the fixed fields read below lie
    // inside it. The last match counts.
    std::size_t end = tail.rfind("PK\x05\x06", tail_length - kEndRecord);
    if (end == std::string::npos)
        return std::nullopt;
    std::uint64_t count = LittleEndian(tail, end + 10, 2);
    std::uint64_t directory_size = LittleEndian(tail, end + 12, 4);
    std::uint64_t directory_at = LittleEndian(tail, end + 16, 4);
    if (directory_at == 0xFFFFFFFF || directory_size == 0xFFFFFFFF || count == 0xFFFF) {
        // Zip64: the locator before the end record names the zip64 end record.
        std::string locator, record;
        const std::uint64_t end_at = size - tail_length + end;
        // The locator is the 20 bytes before the end record; testing end_at first keeps the
        // subtraction from wrapping. It holds the record's offset at byte 8, and 56 bytes of that
        // record cover the three fields read below, the last ending at 48 + 8.
        if (end_at < 20 || !read(end_at - 20, 20, locator) ||
            LittleEndian(locator, 0, 4) != 0x07064b50 ||
            !read(LittleEndian(locator, 8, 8), 56, record) ||
            LittleEndian(record, 0, 4) != 0x06064b50)
            return std::nullopt;
        count = LittleEndian(record, 32, 8);
        directory_size = LittleEndian(record, 40, 8);
        directory_at = LittleEndian(record, 48, 8);
    }
    constexpr std::uint64_t kHeader = 46;
    // Bounds the read before memory is taken for it. One header is 46 bytes plus a name, an extra
    // field and a comment of up to 65535 each, 196651 together, so two entries allow at most
    // 393302 bytes and no entries allow none.
    if (count > max_entries || directory_size > size ||
        directory_size > count * (kHeader + 3 * 0xFFFF))
        return std::nullopt;
    std::string directory;
    if (!read(directory_at, static_cast<std::size_t>(directory_size), directory))
        return std::nullopt;
    std::vector<std::string> names;
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + kHeader > directory.size() || LittleEndian(directory, at, 4) != 0x02014b50)
            return std::nullopt;
        // Name, extra field and comment follow the fixed header. With lengths 8, 4 and 0 the next
        // header begins 46 + 12 = 58 bytes on. Their sum is checked against the directory before
        // the name is cut out.
        const std::size_t name_length = LittleEndian(directory, at + 28, 2);
        const std::size_t rest =
            name_length + LittleEndian(directory, at + 30, 2) + LittleEndian(directory, at + 32, 2);
        if (at + kHeader + rest > directory.size())
            return std::nullopt;
        names.push_back(directory.substr(at + kHeader, name_length));
        at += kHeader + rest;
    }
    return names;
}

}  // namespace

// ---- manifest

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view json,
                                                                std::string* error) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("archives") ||
        !doc["archives"].is_array()) {
        SetError(error, "the manifest is not a JSON object with an \"archives\" list");
        return nullptr;
    }
    auto manifest = std::make_shared<AssetBundleManifest>();
    // One bad entry refuses the whole manifest; an empty list is valid and gives a manifest
    // without archives.
    for (const auto& item : doc["archives"]) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("hash") || !item["hash"].is_string()) {
            SetError(error, "a manifest entry lacks its name or hash");
            return nullptr;
        }
        std::string name = item["name"].get<std::string>();
        std::string hash = item["hash"].get<std::string>();
        // Repeats are caught here because Add would skip them silently.
        if (name.empty() || !IsVersionHash(hash) || manifest->hashes_.count(name)) {
            SetError(error, "manifest entry \"" + name + "\" is empty, repeated or has a bad hash");
            return nullptr;
        }
        manifest->Add(std::move(name), Lower(hash));
    }
    return manifest;
}

// Writes one entry per line in the order of adding, which keeps the text stable. The unchecked
// lookup relies on Add putting a name into both containers. Without entries the text is
// {"archives": []} and a newline.
std::string AssetBundleManifest::ToJson() const {
    std::string out = "{\"archives\": [";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        nlohmann::json item = {{"hash", hashes_.find(names_[i])->second}, {"name", names_[i]}};
        out += (i ? ",\n  " : "\n  ") + item.dump();
    }
    out += names_.empty() ? "]}\n" : "\n]}\n";
    return out;
}

void AssetBundleManifest::Add(std::string name, std::string hash) {
    if (hashes_.count(name))
        return;
    // The map copies the name before names_ takes it over; in the other order the hash would be
    // filed under a moved-from string.
    hashes_[name] = std::move(hash);
    names_.push_back(std::move(name));
}

// An unknown name gives an empty hash. ArchiveCache::Request reads an empty hash as an unversioned
// download, so passing the result straight on does not report the missing name.
std::string AssetBundleManifest::GetAssetBundleHash(std::string_view name) const {
    auto it = hashes_.find(name);
    return it == hashes_.end() ? std::string() : it->second;
}

// Accepts either case; 32 digits are the length of an MD5 digest in hex. ArchiveCache relies on
// this test before it builds a file name from a hash.
bool AssetBundleManifest::IsVersionHash(std::string_view hash) {
    return hash.size() == 32 && std::all_of(hash.begin(), hash.end(),
                                            [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string AssetBundleManifest::VersionHashOf(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return HexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// ---- archive

struct AssetArchive::Zip {
    zip_t* handle = nullptr;
    std::string bytes;           // backing store of an archive opened from memory
    std::filesystem::path path;  // or the file it was opened from
    ~Zip() {
        // This body runs before the members are destroyed, so libzip lets go of the archive while
        // `bytes` still exists. Archives are opened read-only, so there is nothing to write and
        // discarding is enough.
        if (handle)
            zip_discard(handle);
    }
};

AssetArchive::AssetArchive(std::unique_ptr<Zip> zip, const ArchiveLimits& limits)
    : zip_(std::move(zip)), limits_(limits) {}

// Zip is defined in this file, so the destructor is too: destroying an owned Zip needs its full
// definition.
AssetArchive::~AssetArchive() = default;

std::shared_ptr<AssetArchive> AssetArchive::Open(const std::filesystem::path& path,
                                                 std::string* error, const ArchiveLimits& limits) {
    std::error_code size_error;
    if (std::filesystem::file_size(path, size_error) == 0 || size_error) {
        SetError(error, "Archive " + path.filename().string() + ": the file is empty or missing");
        return nullptr;
    }
    auto zip = std::make_unique<Zip>();
    zip->path = path;
    int code = 0;
    zip->handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // There is no handle to ask after a failed open, so the text is made from the returned code.
    if (!zip->handle) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        SetError(error, "Archive " + path.filename().string() + ": " + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }
    return Index(std::move(zip), error, limits);
}

std::shared_ptr<AssetArchive> AssetArchive::OpenBytes(std::string bytes, std::string* error,
                                                      const ArchiveLimits& limits) {
    if (bytes.empty()) {
        SetError(error, "Archive: the file is empty");
        return nullptr;
    }
    // The bytes move into the Zip before the source is made, because the source points at them
    // without copying. Handing the unique_ptr on later leaves the Zip, and so the buffer, at the
    // same address.
    auto zip = std::make_unique<Zip>();
    zip->bytes = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(zip->bytes.data(), zip->bytes.size(), 0, &ze);
    if (source)
        zip->handle = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!zip->handle) {
        SetError(error, std::string("Archive: ") + zip_error_strerror(&ze));
        // zip_open_from_source takes the source over when it succeeds; after a failure it is freed
        // here.
        if (source)
            zip_source_free(source);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    return Index(std::move(zip), error, limits);
}

// Builds the entry list that lookups and loaders work from. Names, sizes and methods are checked
// once here, and a single unacceptable entry refuses the whole archive. Contents are not inflated
// yet; ReadEntry does that.
std::shared_ptr<AssetArchive> AssetArchive::Index(std::unique_ptr<Zip> zip, std::string* error,
                                                  const ArchiveLimits& limits) {
    zip_int64_t count = zip_get_num_entries(zip->handle, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
        SetError(error, "Archive: too many entries");
        return nullptr;
    }
    // Names are checked as they are stored, before any conversion.
    std::optional<std::vector<std::string>> stored;
    if (!zip->path.empty()) {
        const int fd = OpenRegularFile(zip->path, O_RDONLY);
        struct stat file {};
        if (fd >= 0 && ::fstat(fd, &file) == 0) {
            stored = StoredEntryNames(
                [fd](std::uint64_t offset, std::size_t length, std::string& out) {
                    out.assign(length, '\0');
                    // A short read counts as a failure, so a range that runs past the end of the
                    // file is refused.
                    return ::pread(fd, out.data(), length, static_cast<off_t>(offset)) ==
                           static_cast<ssize_t>(length);
                },
                static_cast<std::uint64_t>(file.st_size), limits.maxEntries);
        }
        if (fd >= 0)
            ::close(fd);
    } else {
        const std::string& bytes = zip->bytes;
        stored = StoredEntryNames(
            [&bytes](std::uint64_t offset, std::size_t length, std::string& out) {
                // Written as a subtraction because the offset can come from the archive itself and
                // offset + length could wrap.
                if (offset > bytes.size() || length > bytes.size() - offset)
                    return false;
                out = bytes.substr(static_cast<std::size_t>(offset), length);
                return true;
            },
            bytes.size(), limits.maxEntries);
    }
    if (!stored || stored->size() != static_cast<std::uint64_t>(count)) {
        SetError(error, "Archive: the central directory cannot be read");
        return nullptr;
    }
    std::shared_ptr<AssetArchive> archive(new AssetArchive(std::move(zip), limits));
    std::uint64_t total = 0;
    std::set<std::string, std::less<>> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive->zip_->handle, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            SetError(error, "Archive: entry " + std::to_string(i) + " cannot be read");
            return nullptr;
        }
        std::string name = st.name;
        const std::string& raw = (*stored)[static_cast<std::size_t>(i)];
        // Asks for the unconverted bytes, so they can be compared with the stored name of the same
        // index.
        const char* listed =
            zip_get_name(archive->zip_->handle, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!listed || raw != listed) {
            // A NUL inside the name, or another directory than the one libzip read.
            SetError(error, "Archive: refused entry name \"" + name + "\"");
            return nullptr;
        }
        if (!IsSafeRelativePath(raw)) {
            SetError(error, "Archive: refused entry name \"" + name + "\"");
            return nullptr;
        }
        // Folder entries have passed the name checks but take no part in the size total or the
        // entry list.
        if (name.back() == '/')
            continue;  // a folder
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            SetError(error, "Archive: entry \"" + name + "\" is encrypted");
            return nullptr;
        }
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
            st.comp_method != ZIP_CM_DEFLATE) {
            SetError(error, "Archive: entry \"" + name + "\" uses an unsupported compression");
            return nullptr;
        }
        // Declared sizes are summed here; ReadEntry later holds each entry to its declared size,
        // so the limits also bound what is inflated. The entry's own limit is tested before its
        // size is added to the total.
        if (st.size > limits.maxEntryBytes || total + st.size > limits.maxTotalBytes) {
            SetError(error, "Archive: entry \"" + name + "\" inflates beyond the size limit");
            return nullptr;
        }
        total += st.size;
        if (!seen.insert(name).second) {
            SetError(error, "Archive: entry \"" + name + "\" appears twice");
            return nullptr;
        }
        Entry entry;
        entry.entryName = name;
        std::size_t slash = name.rfind('/');
        std::size_t dot = name.rfind('.');
        // A dot counts when it comes after the last slash: "tex/wood.png" gives the asset
        // "tex/wood" with ".png", while "v1.2/readme" has no extension and keeps its full name.
        bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        entry.assetName = has_ext ? name.substr(0, dot) : name;
        entry.kind = has_ext ? KindOf(std::string_view(name).substr(dot), entry.assetName)
                             : AssetArchive::Kind::Other;
        entry.size = st.size;
        // This is libzip's index, which differs from the position in entries_ once a folder was
        // skipped.
        entry.index = static_cast<std::uint64_t>(i);
        archive->entries_.push_back(std::move(entry));
    }
    return archive;
}

// Entries that differ in extension share an asset name: "chair.glb" and "chair.png" give "chair"
// once, at the place of the first.
std::vector<std::string> AssetArchive::GetAllAssetNames() const {
    std::vector<std::string> names;
    std::set<std::string, std::less<>> seen;
    for (const Entry& e : entries_) {
        if (seen.insert(e.assetName).second)
            names.push_back(e.assetName);
    }
    return names;
}

bool AssetArchive::Contains(std::string_view asset_name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.assetName == asset_name; });
}

// Name and kind together pick the entry. The first in archive order wins when two match, as
// "wood.png" and "wood.jpg" do for the texture "wood".
const AssetArchive::Entry* AssetArchive::Find(std::string_view asset_name, Kind kind) const {
    for (const Entry& e : entries_) {
        if (e.kind == kind && e.assetName == asset_name)
            return &e;
    }
    return nullptr;
}

// Takes the full entry name with its extension, unlike the loaders, and inflates anew on each
// call; keeping results is left to LoadCached.
std::optional<std::string> AssetArchive::ReadEntry(std::string_view entry_name,
                                                   std::string* error) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.entryName == entry_name; });
    if (it == entries_.end()) {
        SetError(error, "Archive: no entry \"" + std::string(entry_name) + "\"");
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(zip_->handle, it->index, 0);
    if (!file) {
        SetError(error, "Archive: entry \"" + it->entryName +
                            "\" cannot be opened: " + zip_strerror(zip_->handle));
        return std::nullopt;
    }
    // Read exactly the declared size, then one byte more: an entry that inflates beyond its
    // header is refused, and reaching the end makes libzip check the CRC.
    std::string bytes(static_cast<std::size_t>(it->size), '\0');
    std::uint64_t got = 0;
    bool ok = true;
    while (ok && got < it->size) {
        zip_int64_t n = zip_fread(file, bytes.data() + got, it->size - got);
        // A read may return fewer bytes than asked, hence the loop. For 10 declared bytes, reads
        // of 6 and 4 succeed; 6 and then 0 means the entry ends early and is refused.
        if (n <= 0)
            ok = false;
        else
            got += static_cast<std::uint64_t>(n);
    }
    char extra = 0;
    // Zero is the one good answer: a positive count means surplus data, a negative one a read or
    // CRC error. An empty entry skips the loop and is still checked here.
    if (ok && zip_fread(file, &extra, 1) != 0)
        ok = false;
    // The error belongs to the open entry, so its text is taken before closing.
    std::string why = zip_error_strerror(zip_file_get_error(file));
    zip_fclose(file);
    if (!ok) {
        SetError(error, "Archive: entry \"" + it->entryName + "\" is damaged (" + why + ")");
        return std::nullopt;
    }
    return bytes;
}

// The shared path of the typed loaders: look in loaded_, find the entry, read it, decode it, keep
// the result. Assets travel as untyped pointers and each loader casts back to its own type, which
// holds because the key contains the kind. Failures are not kept, so a later call tries again.
std::shared_ptr<const void> AssetArchive::LoadCached(std::string_view asset_name, Kind kind,
                                                     std::string* error, const Decoder& decode) {
    std::string key = std::string(KindName(kind)) + ":" + std::string(asset_name);
    auto cached = loaded_.find(key);
    if (cached != loaded_.end())
        return cached->second;
    const Entry* entry = Find(asset_name, kind);
    if (!entry) {
        SetError(error, "Archive " + name_ + ": no " + std::string(KindName(kind)) + " \"" +
                            std::string(asset_name) + "\"");
        return nullptr;
    }
    std::string why;
    std::shared_ptr<const void> asset;
    // Models, audio and textures are bound by the archive limits alone; the other kinds also by 16
    // << 20 = 16777216 bytes, tested before inflating.
    if (kind != Kind::Model && kind != Kind::AudioClip && kind != Kind::Texture &&
        entry->size > kMaxJsonBytes) {
        why = "\"" + entry->entryName + "\" is too large";
    } else if (std::optional<std::string> bytes = ReadEntry(entry->entryName, &why)) {
        asset = decode(*entry, *bytes, why);
        if (!asset)
            why = "\"" + entry->entryName + "\": " + why;
    }
    if (!asset) {
        Log::Warning(why);
        SetError(error, why);
        return nullptr;
    }
    // A material's decoder loads its texture through this same method and may have added to
    // loaded_ meanwhile, so the key is looked up afresh.
    loaded_[key] = asset;
    return asset;
}

std::shared_ptr<const Template> AssetArchive::LoadModel(std::string_view asset_name,
                                                        std::string* error) {
    auto decode = [this](const Entry& entry, const std::string& bytes,
                         std::string& why) -> std::shared_ptr<const void> {
        auto tmpl = ModelLoader::LoadGlb(bytes, entry.assetName, &why);
        if (!tmpl)
            return nullptr;
        // Copied so that the path can be set on a separate object: archive "props" and asset
        // "chair" give "props/chair", and without an archive name the path is "chair".
        auto named = std::make_shared<Template>(*tmpl);
        named->path = name_.empty() ? entry.assetName : name_ + "/" + entry.assetName;
        return named;
    };
    return std::static_pointer_cast<const Template>(
        LoadCached(asset_name, Kind::Model, error, decode));
}

std::shared_ptr<const Texture> AssetArchive::LoadTexture(std::string_view asset_name,
                                                         std::string* error) {
    auto decode = [](const Entry&, const std::string& bytes,
                     std::string& why) -> std::shared_ptr<const void> {
        std::optional<Texture> texture = ImageCodec::Decode(bytes, &why);
        return texture ? std::make_shared<const Texture>(std::move(*texture)) : nullptr;
    };
    return std::static_pointer_cast<const Texture>(
        LoadCached(asset_name, Kind::Texture, error, decode));
}

std::shared_ptr<const AudioClip> AssetArchive::LoadAudioClip(std::string_view asset_name,
                                                             std::string* error) {
    auto decode = [](const Entry& entry, const std::string& bytes,
                     std::string& why) -> std::shared_ptr<const void> {
        return Mp3Decoder::Decode(bytes, entry.assetName, &why);
    };
    return std::static_pointer_cast<const AudioClip>(
        LoadCached(asset_name, Kind::AudioClip, error, decode));
}

std::shared_ptr<const Material> AssetArchive::LoadMaterial(std::string_view asset_name,
                                                           std::string* error) {
    auto decode = [this](const Entry& entry, const std::string& text,
                         std::string& why) -> std::shared_ptr<const void> {
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            why = "not a JSON object";
            return nullptr;
        }
        auto material = std::make_shared<Material>();
        material->name = entry.assetName;
        // A missing or wrongly typed shader, color or number leaves the material's default,
        // whereas a wrong texture fails the load.
        auto shader = doc.find("shader");
        if (shader != doc.end() && shader->is_string())
            material->shader = shader->get<std::string>();
        if (doc.contains("color"))
            material->color = ReadColor(doc["color"], material->color);
        if (doc.contains("tint"))
            material->tint = ReadColor(doc["tint"], material->tint);
        material->exposure = ReadNumber(doc, "exposure", material->exposure);
        material->rotation = ReadNumber(doc, "rotation", material->rotation);
        auto texture = doc.find("texture");
        if (texture == doc.end())
            return material;
        if (!texture->is_string()) {
            why = "\"texture\" is not a text";
            return nullptr;
        }
        std::string image_name = texture->get<std::string>();
        // The JSON names the image by its full entry name with extension, while LoadTexture takes
        // an asset name, so the entry is looked up first.
        auto image = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return e.entryName == image_name && e.kind == Kind::Texture;
        });
        if (image == entries_.end()) {
            why = "no image \"" + image_name + "\"";
            return nullptr;
        }
        // Loaded through the cache, so materials that name one image share one texture. A texture
        // that fails to load fails the material too.
        material->mainTexture = LoadTexture(image->assetName, &why);
        return material->mainTexture ? material : nullptr;
    };
    return std::static_pointer_cast<const Material>(
        LoadCached(asset_name, Kind::Material, error, decode));
}

// KindOf assigns the manifest kind by comparing with this same constant, so the index and this
// lookup agree on the name.
std::shared_ptr<const AssetBundleManifest> AssetArchive::LoadManifest(std::string* error) {
    auto decode = [](const Entry&, const std::string& text,
                     std::string& why) -> std::shared_ptr<const void> {
        return AssetBundleManifest::Parse(text, &why);
    };
    return std::static_pointer_cast<const AssetBundleManifest>(
        LoadCached(AssetBundleManifest::kAssetName, Kind::Manifest, error, decode));
}

std::string_view ToString(AssetArchive::Kind kind) {
    return KindName(kind);
}

}  // namespace engine
