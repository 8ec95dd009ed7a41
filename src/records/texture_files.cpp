// Writes go through the crash-safe file writer, so a picture on disk is always whole; reads of
// several pictures decode them side by side, within the memory one large picture takes.
#include "src/records/texture_files.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"

namespace orvana {
namespace {

// Pictures beyond this size are not read into memory.
constexpr std::size_t kMaxPictureFileBytes = std::size_t(128) << 20;
// Threads that decode pictures side by side while the calling one takes them.
constexpr std::size_t kDecodingThreads = 4;

// Bytes that pictures being read, decoded or waiting to be taken may hold at once: as many as
// the largest file and picture alone, so that side by side they hold no more than one did.
constexpr std::uint64_t kBytesAtOnce = kMaxPictureFileBytes + engine::ImageCodec::kMaxPixels * 4;
// A picture's size is looked for in its file's first bytes; one not found there counts as the
// largest.
constexpr std::size_t kHeaderBytes = std::size_t(256) << 10;

// What reading and decoding the file will hold at most: its bytes and its pixels.
std::uint64_t BytesToDecode(const std::string& path) {
    std::error_code failed;
    const std::uintmax_t file = std::filesystem::file_size(path, failed);
    if (failed || file > kMaxPictureFileBytes)
        return 0;  // not read at all
    std::string head(std::min<std::uintmax_t>(file, kHeaderBytes), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    const auto size = engine::ImageCodec::PeekSize(head);
    const std::uint64_t pixels = size ? std::uint64_t(size->first) * std::uint64_t(size->second)
                                      : engine::ImageCodec::kMaxPixels;
    return std::min<std::uint64_t>(file + pixels * 4, kBytesAtOnce);
}

// The bytes of the picture in the file; none (a missing file quietly) with `warning`.
std::optional<std::string> ReadPictureFile(const std::string& path, std::string* warning) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return std::nullopt;
    auto bytes = engine::ReadWholeFile(path, kMaxPictureFileBytes);
    if (!bytes)
        *warning = "[OrvanaHelper] cannot read " + path;
    return bytes;
}

std::shared_ptr<engine::Texture> DecodePicture(const std::string& path, std::string_view bytes,
                                               std::string* warning) {
    std::string error;
    std::optional<engine::Texture> texture;
    try {
        texture = engine::ImageCodec::Decode(bytes, &error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    if (!texture) {
        *warning = "[OrvanaHelper] cannot decode " + path + ": " + error;
        return nullptr;
    }
    return std::make_shared<engine::Texture>(std::move(*texture));
}

}  // namespace

// WriteFileAtomically reports through its return value: an empty string means the file was
// written, any other text is the reason for the failure.
bool OrvanaHelper::SaveTextureToDisk(std::string_view rawBytes, const std::string& path) {
    const std::string error = engine::WriteFileAtomically(path, rawBytes);
    if (!error.empty()) {
        engine::Log::Warning("[OrvanaHelper] cannot save " + path + ": " + error);
        return false;
    }
    return true;
}

// Encoding finishes in memory before anything touches the disk, so a texture that cannot be
// encoded leaves an earlier file at this path as it was.
bool OrvanaHelper::SaveTextureToDiskPNG(const engine::Texture& texture, const std::string& path) {
    std::string error;
    const auto png = engine::ImageCodec::EncodePng(texture, &error);
    if (!png) {
        engine::Log::Warning("[OrvanaHelper] cannot encode " + path + ": " + error);
        return false;
    }
    return SaveTextureToDisk(*png, path);
}

std::shared_ptr<engine::Texture> OrvanaHelper::LoadTextureFromDisk(const std::string& path) {
    std::string warning;
    std::shared_ptr<engine::Texture> texture;
    if (const auto bytes = ReadPictureFile(path, &warning))
        texture = DecodePicture(path, *bytes, &warning);
    if (!warning.empty())
        engine::Log::Warning(warning);
    return texture;
}

void OrvanaHelper::LoadTexturesFromDisk(
    const std::vector<std::string>& paths,
    const std::function<void(std::size_t, std::shared_ptr<engine::Texture>)>& take) {
    // Each picture takes its share of kBytesAtOnce in the paths' order, so that the ones before
    // it, which the calling thread takes first, never wait behind it.
    struct Slot {
        bool done = false;
        std::shared_ptr<engine::Texture> texture;
        std::string warning;
        std::uint64_t share = 0;
    };
    std::vector<Slot> slots(paths.size());
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t taken = 0;
    std::size_t turn = 0;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            const std::uint64_t share = BytesToDecode(paths[i]);
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return turn == i && taken + share <= kBytesAtOnce; });
                taken += share;
                ++turn;
            }
            changed.notify_all();
            std::string warning;
            std::shared_ptr<engine::Texture> texture;
            if (const std::optional<std::string> bytes = ReadPictureFile(paths[i], &warning))
                texture = DecodePicture(paths[i], *bytes, &warning);
            {
                std::lock_guard lock(mutex);
                slots[i] = {true, std::move(texture), std::move(warning), share};
            }
            changed.notify_all();
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t i = 0; i < std::min(paths.size(), kDecodingThreads); ++i)
        helpers.emplace_back(work);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slots[i].done; });
            slot = std::move(slots[i]);
        }
        if (!slot.warning.empty())
            engine::Log::Warning(slot.warning);
        take(i, std::move(slot.texture));
        {
            std::lock_guard lock(mutex);
            taken -= slot.share;
        }
        changed.notify_all();
    }
}

}  // namespace orvana
