// The saved-file store: any value the JSON records support (records, lists, maps, scalars, JSON
// trees) written as CBOR to path + "/" + fileName and read back. Writes are atomic, so a crash or
// a full disk leaves the previous file; failures only reach the log file and the none result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "src/records/json_serializable.h"

namespace orvana {

namespace binary_store {
// Type-erased halves of BinarySaveHandler; the stored tree is built and read by the callbacks.
void Save(std::string_view path, std::string_view fileName, const void* data,
          json_detail::WriteFn write);
bool Load(std::string_view path, std::string_view fileName, void* target, json_detail::ReadFn read);

// Files larger than this are refused when loading.
inline constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
}  // namespace binary_store

template <class T>
class BinarySaveHandler {
public:
    // Writes data to path + "/" + fileName, creating missing directories.
    void SaveData(std::string_view path, std::string_view fileName, const T& data) {
        binary_store::Save(path, fileName, &data, [](const void* source, Json& tree) {
            WriteValue(tree, *static_cast<const T*>(source));
        });
    }

    // The stored value; none when the directory or file is missing, the bytes cannot be read, or
    // the stored value is empty (a null tree). A stored value of another shape reads with the
    // usual record rules: fields that do not match are empty.
    std::optional<T> LoadData(std::string_view path, std::string_view fileName) {
        T value{};
        const bool ok = binary_store::Load(path, fileName, &value, [](void* target, Json& tree) {
            ReadValue(std::move(tree), *static_cast<T*>(target));
        });
        if (!ok)
            return std::nullopt;
        return value;
    }
};

}  // namespace orvana
