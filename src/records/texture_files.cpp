// Writes go through the crash-safe file writer, so a picture on disk is always whole; reads of
// several pictures decode them side by side.
#include "src/records/texture_files.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"

namespace orvana {
namespace {

// Pictures beyond this size are not read into memory.
constexpr std::size_t kMaxPictureFileBytes = std::size_t(128) << 20;
// Threads that decode pictures side by side, the calling one among them.
constexpr std::size_t kDecodingThreads = 4;

// The picture in the file, or null: a missing file quietly, an unreadable one with `warning`.
std::shared_ptr<engine::Texture> ReadPicture(const std::string& path, std::string* warning) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return nullptr;
    const auto bytes = engine::ReadWholeFile(path, kMaxPictureFileBytes);
    if (!bytes) {
        *warning = "[OrvanaHelper] cannot read " + path;
        return nullptr;
    }
    std::string error;
    auto texture = engine::ImageCodec::Decode(*bytes, &error);
    if (!texture) {
        *warning = "[OrvanaHelper] cannot decode " + path + ": " + error;
        return nullptr;
    }
    return std::make_shared<engine::Texture>(std::move(*texture));
}

}  // namespace

bool OrvanaHelper::SaveTextureToDisk(std::string_view rawBytes, const std::string& path) {
    const std::string error = engine::WriteFileAtomically(path, rawBytes);
    if (!error.empty()) {
        engine::Log::Warning("[OrvanaHelper] cannot save " + path + ": " + error);
        return false;
    }
    return true;
}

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
    std::shared_ptr<engine::Texture> texture = ReadPicture(path, &warning);
    if (!warning.empty())
        engine::Log::Warning(warning);
    return texture;
}

std::vector<std::shared_ptr<engine::Texture>> OrvanaHelper::LoadTexturesFromDisk(
    const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<engine::Texture>> textures(paths.size());
    std::vector<std::string> warnings(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++)
            textures[i] = ReadPicture(paths[i], &warnings[i]);
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t count = std::min(paths.size(), kDecodingThreads);
        for (std::size_t i = 1; i < count; ++i)
            helpers.emplace_back(work);
        work();
    }
    for (const std::string& warning : warnings)
        if (!warning.empty())
            engine::Log::Warning(warning);
    return textures;
}

}  // namespace orvana
