// Writes go through the crash-safe file writer, so a picture on disk is always whole.
#include "src/records/texture_files.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"

namespace orvana {
namespace {

// Pictures beyond this size are not read into memory.
constexpr std::size_t kMaxPictureFileBytes = std::size_t(128) << 20;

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
    // The error_code overload does not throw. A path whose status cannot be read counts as no
    // regular file and gives null without a log line, just like a missing one.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return nullptr;
    // The limit is 128 << 20 = 134,217,728 bytes.
    const auto bytes = engine::ReadWholeFile(path, kMaxPictureFileBytes);
    if (!bytes) {
        engine::Log::Warning("[OrvanaHelper] cannot read " + path);
        return nullptr;
    }
    std::string error;
    auto texture = engine::ImageCodec::Decode(*bytes, &error);
    if (!texture) {
        engine::Log::Warning("[OrvanaHelper] cannot decode " + path + ": " + error);
        return nullptr;
    }
    // Moving the decoded texture into the shared object avoids a second copy of it.
    return std::make_shared<engine::Texture>(std::move(*texture));
}

}  // namespace orvana
