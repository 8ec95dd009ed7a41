// CBOR encoding of the stored trees and the file handling of the saved-file store, with the log
// lines the rest of the viewer expects: path + " Save Error : " + message and so on.
#include "src/records/binary_save_handler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/storage/file_io.h"
#include "src/logging/log_handler.h"

namespace orvana::binary_store {
namespace {

constexpr const char* kTypeKey = "type";
constexpr const char* kValueKey = "value";
// A damaged file's type name is cut to this length in the log line.
constexpr std::size_t kMaxTypeNameShown = 200;

bool IsAccessDenied(int error) {
    return error == EACCES || error == EPERM;
}

void LogFailure(std::string_view path, std::string_view kind, std::string_view message) {
    std::string text(path);
    text.append(" ").append(kind).append(" : ").append(message);
    LogHandler::WriteLogBreakpoint(text);
}

// Reads the whole file, or sets errno-style `error` and a message.
std::optional<std::string> ReadFile(const std::string& filePath, int& error, std::string& message) {
    // Only a regular file is read: a FIFO or device in its place would hang or never end.
    const int fd = engine::OpenRegularFile(filePath, O_RDONLY);
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!file) {
        error = errno;
        message = "Could not open file \"" + filePath + "\": " +
                  (error == EINVAL ? std::string("not a regular file") : std::strerror(error));
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(filePath, sizeError);
    if (!sizeError && size <= kMaxFileBytes)
        bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if ((!sizeError && size > kMaxFileBytes) || bytes.size() + count > kMaxFileBytes) {
            std::fclose(file);
            error = EFBIG;
            message = "File \"" + filePath + "\" is larger than " + std::to_string(kMaxFileBytes) +
                      " bytes";
            return std::nullopt;
        }
        bytes.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    error = errno;
    std::fclose(file);
    if (failed) {
        message = "Could not read file \"" + filePath + "\": " + std::strerror(error);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

void Save(std::string_view path, std::string_view fileName, std::string_view type, const void* data,
          json_detail::WriteFn write, engine::FileDurability durability) {
    std::vector<std::uint8_t> bytes;
    try {
        Json stored = Json::object();
        stored[kTypeKey] = std::string(type);
        write(data, stored[kValueKey]);
        bytes = Json::to_cbor(stored);
    } catch (const std::exception& error) {
        LogFailure(path, "Save Serialization Exception", error.what());
        return;
    }

    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path), error);
    if (error) {
        LogFailure(path, IsAccessDenied(error.value()) ? "Save Security Exception" : "Save Error",
                   error.message());
        return;
    }
    const std::string filePath = std::string(path) + "/" + std::string(fileName);
    const std::string message = engine::WriteFileAtomically(
        filePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        durability);
    if (message.empty())
        return;
    // The writer reports its failure as the system's error text.
    const bool denied = message == std::strerror(EACCES) || message == std::strerror(EPERM);
    LogFailure(path, denied ? "Save Security Exception" : "Save Error", message);
}

bool Load(std::string_view path, std::string_view fileName, std::string_view type, void* target,
          json_detail::ReadFn read) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(path), error))
        return false;

    const std::string filePath = std::string(path) + "/" + std::string(fileName);
    int readError = 0;
    std::string message;
    const std::optional<std::string> bytes = ReadFile(filePath, readError, message);
    if (!bytes) {
        LogFailure(path, IsAccessDenied(readError) ? "Security Exception" : "Load Error", message);
        return false;
    }

    Json tree;
    if (!json_detail::BuildTree(*bytes, json_detail::TreeFormat::Cbor, tree, &message)) {
        LogFailure(path, "Serialization Exception", message);
        return false;
    }
    const Json* stored_type = json_detail::FindMember(tree, kTypeKey);
    Json* value = tree.is_object() && tree.contains(kValueKey) ? &tree[kValueKey] : nullptr;
    if (!stored_type || !stored_type->is_string() || !value || tree.size() != 2) {
        // Files written before saved objects named their type hold the bare value: read them as
        // they were read then, so a device's saved scenes and lists survive the update.
        if (tree.is_null())
            return false;
        read(target, tree);
        return true;
    }
    // Read as another type, the fields would come out half empty; the caller gets none instead.
    if (stored_type->get_ref<const std::string&>() != type) {
        LogFailure(path, "Load Error",
                   "The stored object is of type " +
                       stored_type->get_ref<const std::string&>().substr(0, kMaxTypeNameShown) +
                       ", not of type " + std::string(type));
        return false;
    }
    if (value->is_null())
        return false;
    read(target, *value);
    return true;
}

}  // namespace orvana::binary_store
